// householderTriangle for AVX-512 (x86-64-v4).
#define Eigen EigenX86V4
#define HOUSEHOLDER_TRIANGLE_NAME householderTriangleAvx512
#include "householder_triangle_body.h"

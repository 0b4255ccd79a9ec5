// householderTriangle for AVX2 with FMA (x86-64-v3).
#define Eigen EigenX86V3
#define HOUSEHOLDER_TRIANGLE_NAME householderTriangleAvx2
#include "householder_triangle_body.h"

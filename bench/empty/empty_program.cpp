// The baseline of bench/process_cost.sh: a C++ program that does nothing, built with the
// programs' flags and linking the C++ runtime they link.
int main() {
  return 0;
}

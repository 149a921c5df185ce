#include <cstdio>

int main() {
  std::fputs("logwright-cli: the command line is being built\n", stderr);
  return 2;
}

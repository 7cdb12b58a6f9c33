// kasset: writes the stand-in data set.
#include <cstdio>

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  std::puts("kasset: nothing to write yet");
  return 0;
}

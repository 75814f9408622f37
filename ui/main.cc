// Entry point. The program is assembled from the screen object and the club
// object as the user interface lands; until then this only announces itself.
#include <cstdio>

int main() {
  std::puts("vorna");
  return 0;
}

// pandrel-demo-index <caption table> <folder>: writes the folder's index.html
// (IndexPage.h). Exit status 0, 1 on any error, 2 on wrong arguments.
#include <cstdio>
#include <iostream>

#include "IndexPage.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: pandrel-demo-index <caption table> <folder>\n");
    return 2;
  }
  return demo_index::WriteIndexPage(argv[1], argv[2], std::cerr);
}

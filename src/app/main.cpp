// Entry point of the `game` executable; the same Main runs inside a Java host.
#include "app/App.h"

int main(int argc, char** argv) {
  game::ExitWithoutFreeing(true);
  return game::Main(argc, argv);
}

// Keeps the game's object library non-empty while its folders fill up, and
// gives the executable one symbol to check the game code is linked in.
namespace game {
int GameCodeLinked() { return 1; }
}  // namespace game

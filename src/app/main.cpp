// Entry point of the `game` executable; the work is in App.cpp.
int main() { return 0; }

// The program's entry on Windows. The desktop under the game is still being built.
int main()
{
    return 0;
}

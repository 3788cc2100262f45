// Linked with every engine object and the core library only: it exists so
// that the build fails when an engine reaches for the user interface.
int main()
{
    return 0;
}

/* Preloaded into sanitizer runs: keeps every shared object loaded, so that
 * leak reports from inside the GL driver name the library they come from
 * (and can be told apart from our own code) instead of an unloaded module. */
int dlclose(void *handle)
{
    (void)handle;
    return 0;
}

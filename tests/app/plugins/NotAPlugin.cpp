// A shared object in the plug-in folder that is no plug-in: the loader finds no root object.

extern "C" __attribute__((visibility("default"))) int apptestNotAPlugin()
{
    return 42;
}

// A shared object in the plug-in directory that is not a plug-in: it lacks the factory.
extern "C" __attribute__((visibility("default"))) int TQNotAPlugin()
{
    return 1;
}

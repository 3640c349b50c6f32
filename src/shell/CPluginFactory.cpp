/*
 * Builds the factory source on the first call and fills it from a static initialiser, which runs
 * once even if several threads arrive together.
 */
#include "shell/CPluginFactory.h"

CPluginFactory& CPluginFactory::Instance()
{
    static CPluginFactory instance;
    static const bool registered = (TQRegisterBuiltInFactories(instance), true);
    (void)registered;
    return instance;
}

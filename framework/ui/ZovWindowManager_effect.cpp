#include "ZovWindowManager.h"

// Window-switch effect hand-off. No effect process is driven here: a switch
// happens at once and input is never held back.

void ZovWindowManager::initEffect()
{
}

void ZovWindowManager::startWindowEffect(unsigned int *request)
{
    Q_UNUSED(request)
}

bool ZovWindowManager::isWindowEffecting()
{
    return false;
}

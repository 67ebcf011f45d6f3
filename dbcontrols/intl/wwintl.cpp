/*
 * Hands out the one shared texts object, built on first call.
 */
#include "dbcontrols/intl/wwintl.h"

TwwIntl& TwwIntl::instance()
{
    static TwwIntl intl;
    return intl;
}

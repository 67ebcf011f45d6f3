#include "dataset/wwintl.h"

TwwIntl& TwwIntl::instance()
{
    static TwwIntl intl;
    return intl;
}

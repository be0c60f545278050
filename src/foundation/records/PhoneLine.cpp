/*
 * Builds a phone's product name, testing the optional manufacturer before dereferencing it.
 */
#include "foundation/records/PhoneLine.h"

namespace ostrane {

QString LineDevice::productName() const
{
    return manufacturer ? *manufacturer + u' ' + model : model;
}

} // namespace ostrane

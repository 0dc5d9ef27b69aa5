/*
 * Keeps one program-wide set of transfer callbacks, created empty on first use and replaced as a
 * whole.
 */
#include "configtransfer.h"

namespace {
ConfigTransfer &installed()
{
    static ConfigTransfer t;
    return t;
}
} // namespace

void SetConfigTransfer(ConfigTransfer transfer)
{
    installed() = std::move(transfer);
}

const ConfigTransfer &CurrentConfigTransfer()
{
    return installed();
}

bool ConfigTransferInstalled()
{
    // A missing prepare does not count against it, so callers must test prepare separately.
    return bool(installed().download) && bool(installed().setConnection);
}

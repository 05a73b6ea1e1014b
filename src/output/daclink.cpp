// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

#include "output/daclink.h"

#include "output/etherdreamlink.h"
#include "output/helioslink.h"
#include "output/idnlink.h"

std::unique_ptr<DacLink> makeDacLink(const DacInfo &device)
{
    if (device.protocol == QLatin1String("etherdream"))
        return std::make_unique<EtherDreamLink>();
    if (device.protocol == QLatin1String("idn"))
        return std::make_unique<IdnLink>();
    if (device.protocol == QLatin1String("helios"))
        return std::make_unique<HeliosLink>(Helios::usbTransport());
    return nullptr;
}

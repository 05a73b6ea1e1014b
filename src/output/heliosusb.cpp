// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2024-2026 Tessaryn

// The Helios transport over libusb: the only code that touches the USB.
#include "output/heliosprotocol.h"
#include "output/heliostransport.h"

#include <QCoreApplication>

#include <libusb.h>

namespace {

struct Text
{
    Q_DECLARE_TR_FUNCTIONS(LaserOutput)
};

// A libusb context of our own, shared by the transport and every device it
// opened, so that it ends after the last of them.
struct Context
{
    libusb_context *context = nullptr;

    Context()
    {
        if (libusb_init(&context) != LIBUSB_SUCCESS) {
            context = nullptr;
            return;
        }
        // libusb would print its own complaints on standard error.
        libusb_set_option(context, LIBUSB_OPTION_LOG_LEVEL, LIBUSB_LOG_LEVEL_NONE);
    }
    ~Context()
    {
        if (context)
            libusb_exit(context);
    }
    Context(const Context &) = delete;
    Context &operator=(const Context &) = delete;
};

bool isHelios(libusb_device *device)
{
    libusb_device_descriptor descriptor{};
    return libusb_get_device_descriptor(device, &descriptor) == LIBUSB_SUCCESS
        && descriptor.idVendor == Helios::VendorId && descriptor.idProduct == Helios::ProductId;
}

QString placeOf(libusb_device *device)
{
    uint8_t ports[8];
    const int depth = libusb_get_port_numbers(device, ports, int(sizeof ports));
    QString place = QString::number(libusb_get_bus_number(device));
    for (int i = 0; i < depth; ++i)
        place += (i == 0 ? QLatin1Char('-') : QLatin1Char('.')) + QString::number(ports[i]);
    return place;
}

HeliosTransfer outcomeOf(int result, int transferred, qsizetype wanted)
{
    switch (result) {
    case LIBUSB_SUCCESS:
        if (wanted >= 0 && transferred != wanted)
            return HeliosTransfer::failed(Text::tr("the device took %1 of %2 bytes").arg(transferred).arg(wanted));
        return {};
    case LIBUSB_ERROR_TIMEOUT:
        return {HeliosTransfer::Outcome::TimedOut, QString()};
    case LIBUSB_ERROR_NO_DEVICE:
        return {HeliosTransfer::Outcome::Gone, QString()};
    default:
        return HeliosTransfer::failed(QString::fromUtf8(libusb_strerror(result)));
    }
}

class UsbDevice : public HeliosDevice
{
public:
    UsbDevice(std::shared_ptr<Context> context, libusb_device_handle *handle)
        : m_context(std::move(context)), m_handle(handle)
    {
    }
    ~UsbDevice() override
    {
        libusb_release_interface(m_handle, Helios::Interface);
        libusb_close(m_handle);
    }

    HeliosTransfer writeFrame(const QByteArray &bytes, int timeoutMs) override
    {
        return write(Helios::FrameEndpoint, bytes, timeoutMs, true);
    }
    HeliosTransfer writeControl(const QByteArray &bytes, int timeoutMs) override
    {
        return write(Helios::ControlEndpoint, bytes, timeoutMs, false);
    }
    HeliosTransfer readAnswer(QByteArray &answer, int timeoutMs) override
    {
        unsigned char buffer[Helios::ControlSize];
        int transferred = 0;
        const int result = libusb_interrupt_transfer(m_handle, Helios::AnswerEndpoint, buffer, int(sizeof buffer),
                                                     &transferred, unsigned(timeoutMs));
        answer
            = result == LIBUSB_SUCCESS ? QByteArray(reinterpret_cast<const char *>(buffer), transferred) : QByteArray();
        return outcomeOf(result, transferred, -1);
    }

private:
    HeliosTransfer write(unsigned char endpoint, const QByteArray &bytes, int timeoutMs, bool bulk)
    {
        // libusb takes a writable buffer, though it only reads it for output.
        QByteArray copy = bytes;
        auto *data = reinterpret_cast<unsigned char *>(copy.data());
        int transferred = 0;
        const int result = bulk
            ? libusb_bulk_transfer(m_handle, endpoint, data, int(copy.size()), &transferred, unsigned(timeoutMs))
            : libusb_interrupt_transfer(m_handle, endpoint, data, int(copy.size()), &transferred, unsigned(timeoutMs));
        return outcomeOf(result, transferred, copy.size());
    }

    std::shared_ptr<Context> m_context;
    libusb_device_handle *m_handle;
};

class UsbTransport : public HeliosTransport
{
public:
    QStringList devices() override
    {
        QStringList places;
        forEachHelios([&](libusb_device *device) {
            places += placeOf(device);
            return false;
        });
        return places;
    }

    std::unique_ptr<HeliosDevice> open(const QString &place, QString *error) override
    {
        std::unique_ptr<HeliosDevice> opened;
        QString problem = Text::tr("no Helios DAC is plugged in at USB %1").arg(place);
        forEachHelios([&](libusb_device *device) {
            if (placeOf(device) != place)
                return false;
            libusb_device_handle *handle = nullptr;
            int result = libusb_open(device, &handle);
            if (result == LIBUSB_SUCCESS) {
                result = libusb_claim_interface(handle, Helios::Interface);
                if (result == LIBUSB_SUCCESS) {
                    result = libusb_set_interface_alt_setting(handle, Helios::Interface, Helios::AlternateSetting);
                    if (result != LIBUSB_SUCCESS)
                        libusb_release_interface(handle, Helios::Interface);
                }
                if (result != LIBUSB_SUCCESS)
                    libusb_close(handle);
            }
            if (result == LIBUSB_SUCCESS)
                opened = std::make_unique<UsbDevice>(m_context, handle);
            else if (result == LIBUSB_ERROR_ACCESS)
                problem = Text::tr("no permission to use the USB device (is the udev rule installed?)");
            else if (result == LIBUSB_ERROR_BUSY)
                problem = Text::tr("another program is using it");
            else
                problem = QString::fromUtf8(libusb_strerror(result));
            return true;
        });
        if (!opened && error)
            *error = problem;
        return opened;
    }

private:
    // Calls visit for every Helios plugged in until it returns true.
    template <typename Visit> void forEachHelios(Visit visit)
    {
        if (!m_context->context)
            return;
        libusb_device **list = nullptr;
        const ssize_t count = libusb_get_device_list(m_context->context, &list);
        for (ssize_t i = 0; i < count; ++i) {
            if (isHelios(list[i]) && visit(list[i]))
                break;
        }
        if (list)
            libusb_free_device_list(list, 1);
    }

    std::shared_ptr<Context> m_context = std::make_shared<Context>();
};

} // namespace

namespace {

std::function<std::unique_ptr<HeliosTransport>()> &replacement()
{
    static std::function<std::unique_ptr<HeliosTransport>()> make;
    return make;
}

} // namespace

std::unique_ptr<HeliosTransport> Helios::usbTransport()
{
    if (replacement())
        return replacement()();
    return std::make_unique<UsbTransport>();
}

void Helios::replaceUsbTransport(std::function<std::unique_ptr<HeliosTransport>()> make)
{
    replacement() = std::move(make);
}

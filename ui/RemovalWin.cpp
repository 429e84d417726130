/*
 * Takes the destination's drive letter, finds the disk behind it, climbs the device tree to a
 * removable node and asks Windows to eject that. Asking can block, so it runs on a detached
 * thread, while the UI thread starts it and later tells the result. The two share a mailbox under
 * a lock: the answer object, a child of the removal, clears its pointer there when destroyed, so a
 * late result is dropped instead of reaching a removal that is gone. An empty reason string stands
 * for success.
 */
#include "Removal.h"

#include <QDir>
#include <QMetaObject>

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <windows.h>
#include <cfgmgr32.h>
#include <setupapi.h>
#include <winioctl.h>

namespace {

QString WhatItDoes()
{
    return TRemoval::tr(
        "After a Copy that ends \"Fertig\", asks Windows to eject the destination's stick or card (as "
        "\"Safely Remove Hardware\" does), so it can be pulled at once.");
}

QString NotRemovable()
{
    return TRemoval::tr("kein Medium, das sich entfernen lässt");
}

// The number of the disk that holds a volume or, given a disk, of that disk.
bool DeviceNumberOf(const wchar_t* path, STORAGE_DEVICE_NUMBER& number)
{
    // No access rights are asked for: the query needs none, and the sharing flags let it open
    // while others read or write the device.
    const HANDLE device = CreateFileW(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (device == INVALID_HANDLE_VALUE)
        return false;
    DWORD got = 0;
    const bool ok =
        DeviceIoControl(device, IOCTL_STORAGE_GET_DEVICE_NUMBER, nullptr, 0, &number, sizeof number, &got, nullptr);
    CloseHandle(device);
    return ok;
}

// The device node of the disk with that number (the stick itself, below
// its USB port), or 0.
DEVINST DiskNode(const STORAGE_DEVICE_NUMBER& wanted)
{
    const HDEVINFO disks =
        SetupDiGetClassDevsW(&GUID_DEVINTERFACE_DISK, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (disks == INVALID_HANDLE_VALUE)
        return 0;
    DEVINST found = 0;
    SP_DEVICE_INTERFACE_DATA disk{};
    disk.cbSize = sizeof disk;
    for (DWORD i = 0; !found && SetupDiEnumDeviceInterfaces(disks, nullptr, &GUID_DEVINTERFACE_DISK, i, &disk); ++i) {
        DWORD size = 0;
        // Called without a buffer, this fails as expected and yields just the size, which varies
        // with the length of the device path.
        SetupDiGetDeviceInterfaceDetailW(disks, &disk, nullptr, 0, &size, nullptr);
        if (size < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W))
            continue;
        std::vector<char> buffer(size);
        auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(buffer.data());
        // The size of the fixed structure, not of the whole buffer; the call rejects other values.
        detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
        SP_DEVINFO_DATA node{};
        node.cbSize = sizeof node;
        STORAGE_DEVICE_NUMBER number{};
        // Device numbers are unique only within a device type, so both must match.
        if (SetupDiGetDeviceInterfaceDetailW(disks, &disk, detail, size, nullptr, &node)
            && DeviceNumberOf(detail->DevicePath, number) && number.DeviceType == wanted.DeviceType
            && number.DeviceNumber == wanted.DeviceNumber)
            found = node.DevInst;
    }
    SetupDiDestroyDeviceInfoList(disks);
    return found;
}

QString VetoReason(PNP_VETO_TYPE veto, const wchar_t* name)
{
    switch (veto) {
    case PNP_VetoOutstandingOpen:
    case PNP_VetoPendingClose:
    case PNP_VetoWindowsApp:
    case PNP_VetoWindowsService:
        return TRemoval::tr("das Medium wird noch benutzt (%1)").arg(QString::fromWCharArray(name));
    case PNP_VetoInsufficientRights: return TRemoval::tr("nicht erlaubt");
    case PNP_VetoNonDisableable:
    case PNP_VetoLegacyDevice:
    case PNP_VetoLegacyDriver: return NotRemovable();
    default: return TRemoval::tr("Windows lehnt ab (Veto %1)").arg(int(veto));
    }
}

// Asks Windows to eject the device that holds the drive: the nearest
// removable node above the volume's disk. Empty when done, else why not.
// May wait for the programs Windows asks whether they let the device go.
QString Eject(QChar letter)
{
    const std::wstring volume = {L'\\', L'\\', L'.', L'\\', wchar_t(letter.toUpper().unicode()), L':'};
    STORAGE_DEVICE_NUMBER number{};
    if (!DeviceNumberOf(volume.c_str(), number))
        return NotRemovable();
    DEVINST node = DiskNode(number);
    // Starts at the disk itself and goes up one parent at a time. When no parent is left, node
    // becomes 0 and the next round gives up, so a disk with no removable node at or above it ends
    // as not removable.
    for (;;) {
        if (!node)
            return NotRemovable();
        ULONG status = 0;
        ULONG problem = 0;
        if (CM_Get_DevNode_Status(&status, &problem, node, 0) == CR_SUCCESS && (status & DN_REMOVABLE))
            break;
        DEVINST parent = 0;
        node = CM_Get_Parent(&parent, node, 0) == CR_SUCCESS ? parent : 0;
    }
    PNP_VETO_TYPE veto = PNP_VetoTypeUnknown;
    wchar_t vetoName[MAX_PATH] = {};
    const CONFIGRET result = CM_Request_Device_EjectW(node, &veto, vetoName, MAX_PATH, 0);
    // Success counts only while the veto type is still the unknown it was set to; a veto goes
    // first because it names the reason, which the bare result code does not.
    if (result == CR_SUCCESS && veto == PNP_VetoTypeUnknown)
        return {};
    if (veto != PNP_VetoTypeUnknown)
        return VetoReason(veto, vetoName);
    return TRemoval::tr("Windows lehnt ab (CONFIGRET %1)").arg(ulong(result));
}

// Lives beside the removal while Windows is asked; the asking thread posts
// its answer only while it lives.
class TEjectAnswer : public QObject {
public:
    // Owned jointly by the object and the thread, so the lock outlives whichever of them ends
    // first.
    struct TMailbox {
        std::mutex lock;
        TEjectAnswer* answer = nullptr;
    };
    explicit TEjectAnswer(TRemoval* removal) : QObject(removal), mailbox(std::make_shared<TMailbox>())
    {
        mailbox->answer = this;
    }
    ~TEjectAnswer() override
    {
        // Waits out a post in progress; from here on the thread finds null and posts nothing.
        const std::lock_guard hold(mailbox->lock);
        mailbox->answer = nullptr;
    }
    std::shared_ptr<TMailbox> mailbox;
};

}  // namespace

TRemoval::TRemoval(QCheckBox* box, QObject* parent) : QObject(parent), m_box(box)
{
    ShowAvailability();
}

void TRemoval::ShowAvailability()
{
    m_box->setToolTip(WhatItDoes());
}

void TRemoval::Remove(const QString& destination)
{
    const QString path = QDir::fromNativeSeparators(destination);
    // E:/Photos passes and gives the letter E; a network path such as //server/share has no colon
    // in second place and is refused before a thread starts.
    if (path.size() < 2 || path[1] != u':' || !path[0].isLetter()) {
        emit Told(RefusedText(QDir::toNativeSeparators(destination) + QStringLiteral(": ") + NotRemovable()));
        return;
    }
    emit Told(RemovingText());
    auto* answer = new TEjectAnswer(this);
    try {
        std::thread([mailbox = answer->mailbox, letter = path[0]] {
            QString reason;
            try {
                reason = Eject(letter);
            } catch (...) {
                reason = tr("kein Speicher");
            }
            // Held across both the check and the post, so the answer cannot be destroyed between
            // them. Qt drops the queued call if the answer goes before it runs.
            const std::lock_guard hold(mailbox->lock);
            if (TEjectAnswer* waiting = mailbox->answer) {
                QMetaObject::invokeMethod(
                    waiting,
                    [waiting, reason] {
                        auto* removal = static_cast<TRemoval*>(waiting->parent());
                        emit removal->Told(reason.isEmpty() ? RemovedText() : RefusedText(reason));
                        waiting->deleteLater();
                    },
                    Qt::QueuedConnection);
            }
        }).detach();
    } catch (...) {
        // No thread was started, so no posted call would ever delete the answer.
        delete answer;
        emit Told(RefusedText(tr("kein Thread für die Anfrage")));
    }
}

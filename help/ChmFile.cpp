#include "ChmFile.h"

#include "ChmLib.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>

namespace {

// Objects bigger than this are not read into memory: no help topic or image
// comes near it, and a damaged header must not make us allocate gigabytes.
constexpr std::uint64_t kMaxObjectBytes = 64u << 20;

std::uint32_t ReadLe32(const QByteArray& bytes, qsizetype at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData()) + at;
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

std::uint16_t ReadLe16(const QByteArray& bytes, qsizetype at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData()) + at;
    return std::uint16_t(p[0] | p[1] << 8);
}

// A NUL-terminated string of /#SYSTEM or /#STRINGS, read as the file's code page.
QString CString(const QByteArray& bytes, qsizetype at, qsizetype end)
{
    qsizetype stop = at;
    while (stop < end && bytes[stop] != '\0')
        ++stop;
    return DecodeHelpText(bytes.mid(at, stop - at));
}

QString ObjectPath(QString name)
{
    name.replace(u'\\', u'/');
    if (!name.isEmpty() && !name.startsWith(u'/'))
        name.prepend(u'/');
    return name;
}

// Windows-1252 for 0x80..0x9F; the other bytes are Latin-1. The five unused
// code points stay as their C1 control, as the Windows converter leaves them.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QString FromCp1252(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        text.append(QChar(b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : char16_t(b)));
    }
    return text;
}

std::optional<QString> DecodeUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// The charset a document names in its first bytes (<meta charset=...> or the
// http-equiv Content-Type form), lower-cased; empty when it names none.
QString DeclaredCharset(const QByteArray& bytes)
{
    static const QRegularExpression kCharset(QStringLiteral(R"(<meta[^>]*charset\s*=\s*["']?\s*([A-Za-z0-9._:-]+))"),
                                             QRegularExpression::CaseInsensitiveOption);
    const QString head = QString::fromLatin1(bytes.left(2048));
    const QRegularExpressionMatch match = kCharset.match(head);
    return match.hasMatch() ? match.captured(1).toLower() : QString();
}

}  // namespace

QString DecodeHelpText(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(QStringDecoder::Utf16);
        return decoder.decode(bytes);
    }
    const QString charset = DeclaredCharset(bytes);
    if (charset == u"utf-8" || charset == u"utf8")
        return QString::fromUtf8(bytes);
    if (charset.isEmpty()) {
        if (std::optional<QString> utf8 = DecodeUtf8(bytes))
            return *utf8;
        return FromCp1252(bytes);
    }
    // As browsers do, the Latin-1 and ASCII labels mean Windows-1252.
    if (charset == u"windows-1252" || charset == u"cp1252" || charset == u"iso-8859-1" || charset == u"latin1"
        || charset == u"us-ascii")
        return FromCp1252(bytes);
    QStringDecoder named(charset.toLatin1().constData());
    if (named.isValid())
        return named.decode(bytes);
    if (std::optional<QString> utf8 = DecodeUtf8(bytes))
        return *utf8;
    return FromCp1252(bytes);
}

std::optional<QString> MapTopicToObject(const QString& topic, const std::function<bool(const QString&)>& exists)
{
    QString name = topic.trimmed();
    const qsizetype store = name.indexOf(QStringLiteral("::"));
    if (store >= 0)
        name = name.mid(store + 2);
    QString anchor;
    if (const qsizetype hash = name.indexOf(u'#'); hash >= 0) {
        anchor = name.mid(hash);
        name.truncate(hash);
    }
    name.replace(u'\\', u'/');
    // A drive letter is a folder for our purpose: "C:/x/main.htm".
    static const QRegularExpression kDrive(QStringLiteral("^[A-Za-z]:/"));
    name.remove(kDrive);
    QStringList parts = name.split(u'/', Qt::SkipEmptyParts);
    while (!parts.isEmpty()) {
        const QString candidate = u'/' + parts.join(u'/');
        if (exists(candidate))
            return candidate + anchor;
        parts.removeFirst();
    }
    return std::nullopt;
}

std::unique_ptr<TChmFile> TChmFile::Open(const QString& path)
{
    const TChmLib* lib = LoadedChmLib();
    if (!lib || path.isEmpty())
        return nullptr;
    chmFile* handle = lib->open(QFile::encodeName(path).constData());
    if (!handle)
        return nullptr;
    std::unique_ptr<TChmFile> file(new TChmFile(handle));
    file->ReadSystem();
    return file;
}

TChmFile::TChmFile(chmFile* handle) : m_handle(handle)
{}

TChmFile::~TChmFile()
{
    Close();
}

void TChmFile::Close()
{
    if (!m_handle)
        return;
    if (const TChmLib* lib = LoadedChmLib())
        lib->close(m_handle);
    m_handle = nullptr;
}

bool TChmFile::Exists(const QString& objectPath) const
{
    const TChmLib* lib = LoadedChmLib();
    if (!lib || !m_handle || objectPath.isEmpty())
        return false;
    chmUnitInfo info{};
    const QByteArray name = objectPath.toUtf8();
    return lib->resolve(m_handle, name.constData(), &info) == kChmResolveSuccess;
}

std::optional<QByteArray> TChmFile::Read(const QString& objectPath) const
{
    const TChmLib* lib = LoadedChmLib();
    if (!lib || !m_handle || objectPath.isEmpty())
        return std::nullopt;
    chmUnitInfo info{};
    const QByteArray name = objectPath.toUtf8();
    if (lib->resolve(m_handle, name.constData(), &info) != kChmResolveSuccess)
        return std::nullopt;
    if (info.length > kMaxObjectBytes)
        return std::nullopt;
    QByteArray bytes(qsizetype(info.length), Qt::Uninitialized);
    if (info.length == 0)
        return bytes;
    const std::int64_t got =
        lib->retrieve(m_handle, &info, reinterpret_cast<unsigned char*>(bytes.data()), 0, std::int64_t(info.length));
    if (got != std::int64_t(info.length))
        return std::nullopt;
    return bytes;
}

void TChmFile::ReadSystem()
{
    // /#SYSTEM: a 32-bit version, then entries of a 16-bit code, a 16-bit
    // length and that many bytes. Code 0 names the contents file, 2 the default
    // topic, 3 the title.
    const std::optional<QByteArray> system = Read(QStringLiteral("/#SYSTEM"));
    if (!system)
        return;
    const QByteArray& b = *system;
    qsizetype at = 4;
    while (at + 4 <= b.size()) {
        const std::uint16_t code = ReadLe16(b, at);
        const qsizetype length = ReadLe16(b, at + 2);
        const qsizetype data = at + 4;
        if (data + length > b.size())
            break;
        switch (code) {
        case 0: m_contentsFile = ObjectPath(CString(b, data, data + length)); break;
        case 2: m_defaultTopic = ObjectPath(CString(b, data, data + length)); break;
        case 3: m_title = CString(b, data, data + length); break;
        default: break;
        }
        at = data + length;
    }
}

std::optional<QString> TChmFile::TopicForContext(std::uint32_t context) const
{
    // /#IVB: a 32-bit byte count, then pairs of a 32-bit context number and the
    // offset of its topic name in /#STRINGS.
    const std::optional<QByteArray> ivb = Read(QStringLiteral("/#IVB"));
    const std::optional<QByteArray> strings = Read(QStringLiteral("/#STRINGS"));
    if (!ivb || !strings || ivb->size() < 4)
        return std::nullopt;
    const qsizetype end = std::min<qsizetype>(ivb->size(), 4 + qsizetype(ReadLe32(*ivb, 0)));
    for (qsizetype at = 4; at + 8 <= end; at += 8) {
        if (ReadLe32(*ivb, at) != context)
            continue;
        const std::uint32_t offset = ReadLe32(*ivb, at + 4);
        if (offset == 0 || offset >= std::uint32_t(strings->size()))
            return std::nullopt;
        const QString topic = CString(*strings, offset, strings->size());
        return MapTopicToObject(topic, [this](const QString& object) { return Exists(object); });
    }
    return std::nullopt;
}

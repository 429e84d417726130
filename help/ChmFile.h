#pragma once
// One open CHM file, read through the loaded chmlib: its objects, its
// settings in /#SYSTEM and its context map (/#IVB with /#STRINGS).

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

struct chmFile;

class TChmFile {
public:
    // Opens path; nullptr when chmlib is not loaded or the file is no CHM.
    static std::unique_ptr<TChmFile> Open(const QString& path);
    ~TChmFile();
    TChmFile(const TChmFile&) = delete;
    TChmFile& operator=(const TChmFile&) = delete;

    // objectPath is the path inside the file, "/main.htm".
    bool Exists(const QString& objectPath) const;
    std::optional<QByteArray> Read(const QString& objectPath) const;

    QString Title() const { return m_title; }                // empty when the file names none
    QString DefaultTopic() const { return m_defaultTopic; }  // object path or empty
    QString ContentsFile() const { return m_contentsFile; }  // object path of the .hhc or empty

    // The topic of a context number through the file's own map: the object
    // path, with any "#anchor" kept. Empty when the number is not mapped or its
    // topic is no object of the file.
    std::optional<QString> TopicForContext(std::uint32_t context) const;

    // Closes the file early (the library is about to go); later reads fail.
    void Close();

private:
    TChmFile(chmFile* handle);
    void ReadSystem();

    chmFile* m_handle;
    QString m_title;
    QString m_defaultTopic;
    QString m_contentsFile;
};

// Maps a topic name from /#STRINGS to an object of the file. Compilers write
// names relative to the project ("main.htm") or as the absolute path of the
// source on the build machine ("/home/x/build/help/main.htm", "C:\\x\\main.htm"):
// leading folders are stripped until what is left names an object. An
// "ms-its:file.chm::/topic.htm" form is reduced to its part after "::".
// Returns the object path with the anchor kept, or nothing.
std::optional<QString> MapTopicToObject(const QString& topic, const std::function<bool(const QString&)>& exists);

// Turns the bytes of an HTML or text object into text: a byte-order mark or a
// charset named in the document decides; without one, valid UTF-8 is read as
// UTF-8 and anything else as Windows-1252, the code page of Western help files.
QString DecodeHelpText(const QByteArray& bytes);

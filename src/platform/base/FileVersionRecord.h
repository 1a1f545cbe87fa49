#pragma once

#include <QString>
#include <QStringList>

// The version record of a program file: the seven texts read from the fixed version
// block the file carries (see FixedFileInfo.h). A file without a readable block gives an
// empty record and one of the three messages below.
class FileVersionRecord {
public:
    enum class Status { Ok, NoVersionInfo, VersionInfoError, FixedInfoError };

    static FileVersionRecord read(const QString& path);

    Status status() const { return m_status; }
    bool isValid() const { return m_status == Status::Ok; }
    // "No version information available" and its two siblings; empty when the record is valid.
    QString errorMessage() const;

    // In this order: structure version, file version, product version, flags, operating
    // system, file type, file subtype. Empty when the record is not valid.
    const QStringList& texts() const { return m_texts; }
    QString structureVersion() const { return m_texts.value(0); }
    QString fileVersion() const { return m_texts.value(1); }
    QString productVersion() const { return m_texts.value(2); }
    QString flags() const { return m_texts.value(3); }
    QString operatingSystem() const { return m_texts.value(4); }
    QString fileType() const { return m_texts.value(5); }
    QString fileSubtype() const { return m_texts.value(6); }

private:
    Status m_status = Status::NoVersionInfo;
    QStringList m_texts;
};

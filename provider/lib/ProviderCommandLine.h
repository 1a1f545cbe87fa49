#pragma once

#include "ProviderConfig.h"

#include <QCommandLineParser>
#include <QStringList>

// Reads the flags of velmora-provider.
class ProviderCommandLine {
public:
    ProviderCommandLine();

    // False with a German message in error() for an unknown flag or a bad value.
    bool parse(const QStringList& arguments);
    const ProviderConfig& config() const { return m_config; }
    QString error() const { return m_error; }
    bool helpRequested() const { return m_help; }
    bool versionRequested() const { return m_version; }
    QString usage() const { return m_parser.helpText(); }

private:
    bool readValues();
    bool fail(const QString& message);

    QCommandLineParser m_parser;
    ProviderConfig m_config;
    QString m_error;
    bool m_help = false;
    bool m_version = false;
};

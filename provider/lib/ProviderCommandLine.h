#pragma once

#include "ProviderConfig.h"

#include <QStringList>

// Reads the flags of velmora-provider.
class ProviderCommandLine {
public:
    // False with a message in error() for an unknown flag or a bad value; help() is set for --help.
    bool parse(const QStringList& arguments);
    const ProviderConfig& config() const { return m_config; }
    QString error() const { return m_error; }
    bool helpRequested() const { return m_help; }
    static QString usage();

private:
    ProviderConfig m_config;
    QString m_error;
    bool m_help = false;
};

#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>

// The settings store: keys holding named text values. Key paths are written with
// backslashes ("Software\Brennfeld\SMS") and map onto QSettings groups in a per-user INI
// file (or the machine-wide one for Root::LocalMachine). Every value is text.
namespace ToolRegistry {

constexpr char kAppKey[] = "Software\\Brennfeld\\SMS";
constexpr char kMruKey[] = "Software\\Brennfeld\\SMS\\MRU";
constexpr char kSignaturenKey[] = "Software\\Brennfeld\\SMS\\Signaturen";
constexpr char kUpdateKey[] = "Software\\Brennfeld\\SMS\\Update";

enum class Root { CurrentUser, LocalMachine };

// 1 when the key was created, 2 when it existed already, 0 on failure.
int createKey(const QString& path, Root root = Root::CurrentUser);
// The stored text in full, or "" when the key or value is missing.
QString getValue(const QString& path, const QString& name, Root root = Root::CurrentUser);
// True exactly when the stored text is "true".
bool getFlag(const QString& path, const QString& name, Root root = Root::CurrentUser);
// Writes the text as it is. A text of blanks only (or empty) deletes the value instead
// (which fails when the key does not exist). Creates the key when needed.
bool setValue(const QString& path, const QString& name, const QString& text, Root root = Root::CurrentUser);
// setValue with "true" or "false".
bool setFlag(const QString& path, const QString& name, bool flag, Root root = Root::CurrentUser);
// False when the key or the value does not exist, or the store cannot be written.
bool deleteValue(const QString& path, const QString& name, Root root = Root::CurrentUser);
// Names of the values directly in the key.
QStringList valueNames(const QString& path, Root root = Root::CurrentUser);
bool keyExists(const QString& path, Root root = Root::CurrentUser);

// The file behind a root, for tests and diagnostics.
QString settingsFilePath(Root root = Root::CurrentUser);
// Tests point a root at a file of their own (the machine-wide one lies under /etc); an
// empty text restores the normal place.
void setSettingsFileForTests(Root root, const QString& file);
// Fuzzing: the root's values live in memory, starting with those the INI file holds (read
// once); nothing is written to any file. An empty text ends it.
void useMemoryStoreForTests(Root root, const QString& iniFile);
QSettings::SettingsMap memoryStoreValuesForTests(Root root);

// While a Batch lives, writes to that root are collected and reach the file together when
// the outermost Batch ends; a save of many values then costs one file write.
class Batch {
public:
    explicit Batch(Root root = Root::CurrentUser);
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

private:
    Root m_root;
};

} // namespace ToolRegistry

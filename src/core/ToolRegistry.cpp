/*
 * Implements the settings store over QSettings INI files. Each public call opens a Store for its
 * root. The Store works on an in-memory map when a test turned one on, on the shared QSettings of
 * an open Batch, or else on a fresh QSettings of its own that commit syncs. Key paths are
 * normalised to "/"-joined groups, and keys created but still empty live only in a process-wide
 * set. Per-root state (file override, batch, memory store) sits in function-local statics, one for
 * each root.
 */
#include "core/ToolRegistry.h"

#include <QSet>
#include <QSettings>

#include <memory>

namespace {

// Backslashes become slashes and empty segments vanish, so "\Software\\Brennfeld\" becomes
// "Software/Brennfeld". A path of separators only gives "", which callers treat as invalid.
QString groupOf(const QString& path) {
    QString g = path;
    g.replace(u'\\', u'/');
    const QStringList parts = g.split(u'/', Qt::SkipEmptyParts);
    return parts.join(u'/');
}

// Returns a reference so setSettingsFileForTests can assign through it; an empty text means the
// standard location.
QString& fileOverride(ToolRegistry::Root root) {
    static QString user;
    static QString machine;
    return root == ToolRegistry::Root::LocalMachine ? machine : user;
}

std::unique_ptr<QSettings> makeSettings(ToolRegistry::Root root) {
    if (!fileOverride(root).isEmpty())
        return std::make_unique<QSettings>(fileOverride(root), QSettings::IniFormat);
    const auto scope =
        root == ToolRegistry::Root::LocalMachine ? QSettings::SystemScope : QSettings::UserScope;
    auto settings = std::make_unique<QSettings>(QSettings::IniFormat, scope, QStringLiteral("Velmora"),
                                                QStringLiteral("velmora"));
    // A value missing in the user's file must read as missing, not as the machine-wide one.
    settings->setFallbacksEnabled(false);
    return settings;
}

// depth counts the nested Batch objects of one root. settings exists only while depth is above
// zero, and every Store opened meanwhile shares it.
struct BatchState {
    int depth = 0;
    std::unique_ptr<QSettings> settings;
};

BatchState& batchState(ToolRegistry::Root root) {
    static BatchState user;
    static BatchState machine;
    return root == ToolRegistry::Root::LocalMachine ? machine : user;
}

// A root kept in memory instead of a file (fuzzing runs a million loads and saves).
struct MemoryStore {
    bool active = false;
    QSettings::SettingsMap values;
};

MemoryStore& memoryStore(ToolRegistry::Root root) {
    static MemoryStore user;
    static MemoryStore machine;
    return root == ToolRegistry::Root::LocalMachine ? machine : user;
}

// The store of a root for one operation: the batch's while one is open, else a fresh one
// whose writes reach the file at once; or the root's values in memory.
class Store {
public:
    // The memory store takes precedence over an open batch; a Batch made while it is active leaves
    // depth unchanged.
    explicit Store(ToolRegistry::Root root) {
        MemoryStore& memory = memoryStore(root);
        if (memory.active) {
            m_memory = &memory.values;
            return;
        }
        BatchState& b = batchState(root);
        if (b.depth > 0) {
            m_settings = b.settings.get();
        } else {
            m_owned = makeSettings(root);
            m_settings = m_owned.get();
        }
    }

    QVariant value(const QString& key) const {
        return m_memory ? m_memory->value(key) : m_settings->value(key);
    }
    bool contains(const QString& key) const {
        return m_memory ? m_memory->contains(key) : m_settings->contains(key);
    }
    bool isWritable() const { return m_memory || m_settings->isWritable(); }
    QString fileName() const { return m_memory ? QString() : m_settings->fileName(); }

    void setValue(const QString& key, const QString& text) {
        if (m_memory)
            m_memory->insert(key, text);
        else
            m_settings->setValue(key, text);
    }

    void remove(const QString& key) {
        if (m_memory)
            m_memory->remove(key);
        else
            m_settings->remove(key);
    }

    // Value names directly in the group, and whether it holds anything at all.
    QStringList childKeys(const QString& group) const {
        if (!m_memory) {
            m_settings->beginGroup(group);
            QStringList names = m_settings->childKeys();
            m_settings->endGroup();
            return names;
        }
        QStringList names;
        const QString prefix = group + u'/';
        // The map is sorted, so the walk starts at the first key not below "group/" and stops at
        // the first key without that prefix. Keys with a further "/" belong to subgroups: for
        // group "A" with "A/x" and "A/B/y" the result is ["x"].
        for (auto it = m_memory->lowerBound(prefix); it != m_memory->cend() && it.key().startsWith(prefix);
             ++it)
            if (!it.key().mid(prefix.size()).contains(u'/'))
                names << it.key().mid(prefix.size());
        return names;
    }

    bool hasContent(const QString& group) const {
        if (m_memory) {
            const QString prefix = group + u'/';
            const auto it = m_memory->lowerBound(prefix);
            // Any key under the prefix counts as content, including one in a subgroup.
            return it != m_memory->cend() && it.key().startsWith(prefix);
        }
        m_settings->beginGroup(group);
        const bool any = !m_settings->childKeys().isEmpty() || !m_settings->childGroups().isEmpty();
        m_settings->endGroup();
        return any;
    }

    // A borrowed batch QSettings is not synced here, so writes inside a Batch report success and
    // reach the file only when the outermost Batch ends. The memory store owns no QSettings and
    // likewise returns true.
    bool commit() const {
        if (!m_owned)
            return true;
        m_owned->sync();
        return m_owned->status() == QSettings::NoError;
    }

private:
    std::unique_ptr<QSettings> m_owned;
    QSettings* m_settings = nullptr;
    QSettings::SettingsMap* m_memory = nullptr;
};

Store open(ToolRegistry::Root root) {
    return Store(root);
}

// An INI file cannot hold an empty group, so keys created but still empty are
// remembered for the life of the process.
QSet<QString>& createdKeys() {
    static QSet<QString> keys;
    return keys;
}

// Case-folded, so "SOFTWARE\X" and "Software\x" count as the same created key; the prefix keeps
// the two roots apart.
QString keyId(ToolRegistry::Root root, const QString& group) {
    return (root == ToolRegistry::Root::LocalMachine ? QStringLiteral("M:") : QStringLiteral("U:")) +
           group.toCaseFolded();
}

// The empty group is the top level and always exists.
bool groupExists(const Store& s, const QString& group) {
    return group.isEmpty() || s.hasContent(group);
}

// Only blanks count: a text of tabs or line breaks is stored like any other.
bool isBlank(const QString& text) {
    for (const QChar c : text)
        if (c != u' ')
            return false;
    return true;
}

QString readText(const QVariant& v) {
    // A hand-edited value with an unquoted comma reads back as a list.
    if (v.userType() == QMetaType::QStringList)
        return v.toStringList().join(u',');
    return v.toString();
}

} // namespace

bool ToolRegistry::keyExists(const QString& path, Root root) {
    const QString group = groupOf(path);
    // A key created in this process counts as existing even though nothing was written for it.
    if (createdKeys().contains(keyId(root, group)))
        return true;
    const Store s = open(root);
    return groupExists(s, group);
}

int ToolRegistry::createKey(const QString& path, Root root) {
    const QString group = groupOf(path);
    if (group.isEmpty())
        return 0;
    if (keyExists(path, root))
        return 2;
    // Creating writes nothing: the key is only remembered until the process ends, and a later
    // setValue writes its first value.
    if (!open(root).isWritable())
        return 0;
    createdKeys().insert(keyId(root, group));
    return 1;
}

QString ToolRegistry::getValue(const QString& path, const QString& name, Root root) {
    const QString group = groupOf(path);
    if (group.isEmpty() || name.isEmpty())
        return QStringLiteral("");
    const QVariant v = open(root).value(group + u'/' + name);
    if (!v.isValid())
        return QStringLiteral("");
    return readText(v);
}

bool ToolRegistry::getFlag(const QString& path, const QString& name, Root root) {
    return getValue(path, name, root) == QLatin1String("true");
}

bool ToolRegistry::deleteValue(const QString& path, const QString& name, Root root) {
    const QString group = groupOf(path);
    if (group.isEmpty() || name.isEmpty())
        return false;
    Store s = open(root);
    const QString key = group + u'/' + name;
    if (!s.isWritable() || !s.contains(key))
        return false;
    s.remove(key);
    return s.commit();
}

bool ToolRegistry::setValue(const QString& path, const QString& name, const QString& text, Root root) {
    // Blank text removes the value instead, so an empty text is never stored; setting "   " on a
    // missing value returns false.
    if (isBlank(text))
        return deleteValue(path, name, root);
    const QString group = groupOf(path);
    if (group.isEmpty() || name.isEmpty())
        return false;
    Store s = open(root);
    if (!s.isWritable())
        return false;
    s.setValue(group + u'/' + name, text);
    return s.commit();
}

bool ToolRegistry::setFlag(const QString& path, const QString& name, bool flag, Root root) {
    return setValue(path, name, flag ? QStringLiteral("true") : QStringLiteral("false"), root);
}

QStringList ToolRegistry::valueNames(const QString& path, Root root) {
    const QString group = groupOf(path);
    if (group.isEmpty())
        return {};
    return open(root).childKeys(group);
}

QString ToolRegistry::settingsFilePath(Root root) {
    return open(root).fileName();
}

void ToolRegistry::setSettingsFileForTests(Root root, const QString& file) {
    fileOverride(root) = file;
}

void ToolRegistry::useMemoryStoreForTests(Root root, const QString& iniFile) {
    MemoryStore& memory = memoryStore(root);
    // The values are cleared in both cases, so a second call starts again from the file's current
    // contents.
    memory.active = !iniFile.isEmpty();
    memory.values.clear();
    if (!memory.active)
        return;
    const QSettings file(iniFile, QSettings::IniFormat);
    for (const QString& key : file.allKeys())
        memory.values.insert(key, file.value(key));
}

QSettings::SettingsMap ToolRegistry::memoryStoreValuesForTests(Root root) {
    return memoryStore(root).values;
}

// Only the outermost Batch of a root creates the shared QSettings; inner ones only raise the
// depth.
ToolRegistry::Batch::Batch(Root root) : m_root(root) {
    if (memoryStore(root).active)
        return;
    BatchState& b = batchState(root);
    if (b.depth++ == 0)
        b.settings = makeSettings(root);
}

ToolRegistry::Batch::~Batch() {
    if (memoryStore(m_root).active)
        return;
    BatchState& b = batchState(m_root);
    // The last Batch writes everything at once and drops the shared QSettings, after which each
    // Store opens its own again.
    if (--b.depth == 0) {
        b.settings->sync();
        b.settings.reset();
    }
}

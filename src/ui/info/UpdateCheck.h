#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

struct FetchResult;
class HttpClient;
class QWidget;

// The start-up question for a newer client version, which is also the connection test: while
// the service gives no answer, the connection window holds the user until a retry gets one or
// the user quits. finished() tells whether the update notice is to be shown.
class UpdateCheck : public QObject {
    Q_OBJECT
public:
    UpdateCheck(HttpClient* client, QWidget* mainWindow, QObject* parent = nullptr);

    // The client's own version number; the running program's by default.
    void setOwnNumber(qint32 number) { m_own = number; }
    // Address of the version answer; the endpoint table's by default.
    void setUrl(const QString& url) { m_url = url; }
    // "Einstellungen" of the connection window: the settings dialog over the main window.
    void setSettingsAction(std::function<void()> action) { m_settings = std::move(action); }
    // "Beenden" of the connection window; ends the process at once by default.
    void setExitAction(std::function<void()> action) { m_exit = std::move(action); }

    // Asks the service; finished() follows once, true when it names a version newer than the
    // client's own. Not when the user chose to end the program.
    void start();
    int connectionWindowsShown() const { return m_windowsShown; }
    bool exitChosen() const { return m_exitChosen; }

    // Starts the updater from the client's folder without arguments; the client keeps running.
    // Tells the user and answers false when the updater is missing or does not start.
    static bool startUpdater(QWidget* parent);
    static QString updaterPath();

    static QString noticeText();
    static QString tipTitle();
    static QString tipText();

signals:
    void finished(bool newer);

private:
    void ask();
    void onAnswer(const FetchResult& result);
    // Shows the connection window; false when the user chose to end the program.
    bool holdInConnectionWindow();

    HttpClient* m_client;
    QPointer<QWidget> m_main;
    qint32 m_own;
    QString m_url;
    std::function<void()> m_settings;
    std::function<void()> m_exit;
    int m_windowsShown = 0;
    bool m_exitChosen = false;
};

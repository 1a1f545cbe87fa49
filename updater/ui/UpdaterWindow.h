#pragma once

#include "logic/UpdaterHooks.h"

#include <QWidget>

class LoopAnimation;
class QLabel;
class QPushButton;
class Updater;

// The updater's one window: the question, the progress panel and the no-update panel.
// It only wires the controls to the updater's run.
class UpdaterWindow : public QWidget {
    Q_OBJECT
public:
    explicit UpdaterWindow(Updater& updater, QWidget* parent = nullptr);

    // Runs the version check and sets up what the window shows; prepared() follows, false
    // when there is nothing to show and the updater should end.
    void prepare();

    // The message hook that sends the updater's messages through the prompt seam.
    static std::function<void(UpdaterHooks::Icon, const QString&, const QString&)> promptMessages();

signals:
    void prepared(bool show);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildQuestion();
    QWidget* buildProgressBox();
    QWidget* buildNoUpdateBox();
    void runUpdate();
    void showProgress();

    Updater& m_updater;
    QLabel* m_headline = nullptr;
    QWidget* m_progressBox = nullptr;
    QWidget* m_noUpdateBox = nullptr;
    LoopAnimation* m_animation = nullptr;
    QPushButton* m_update = nullptr;
    QPushButton* m_no = nullptr;
    QPushButton* m_cancel = nullptr;
    bool m_running = false;
};

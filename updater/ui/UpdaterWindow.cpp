/*
 * Builds the updater's single fixed-size window and ties its controls to an Updater. A white
 * header sits above one grid cell where the question, the hidden no-update panel and the hidden
 * progress panel overlap, so showing a panel covers what lies below it. prepare() starts the
 * version check and, on the updater's started signal, may show the no-update panel before emitting
 * prepared(). Clicking Ja calls runUpdate(), which marks the run, locks both buttons and closes
 * the window on finished; progress signals show the progress panel, stop the animation and disable
 * Abbrechen. closeEvent() refuses every close while the run is marked.
 */
#include "UpdaterWindow.h"

#include "LoopAnimation.h"
#include "logic/Updater.h"

#include "core/Branding.h"
#include "core/QuitGate.h"
#include "platform/gui/Prompter.h"
#include "platform/gui/SvgPicture.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSvgRenderer>
#include <QVBoxLayout>

namespace {

// Panels start hidden and fill their own background, so once shown they hide the question that
// shares their grid cell.
QWidget* panel(QWidget* parent, const char* name) {
    auto* box = new QWidget(parent);
    box->setObjectName(QLatin1String(name));
    box->setAutoFillBackground(true);
    box->hide();
    return box;
}

QPixmap headerPicture() {
    return SvgPicture::pixmap(QStringLiteral(":/updater/header.svg"), QSize(48, 48),
                              SvgPicture::Fit::Stretch);
}

} // namespace

UpdaterWindow::UpdaterWindow(Updater& updater, QWidget* parent) : QWidget(parent), m_updater(updater) {
    // The customize hint with only the title and close hints leaves the title bar without minimize
    // or maximize buttons.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(Branding::productName() + QStringLiteral(" Updater"));

    auto* body = new QWidget(this);
    auto* stack = new QGridLayout(body);
    stack->setContentsMargins(0, 0, 0, 0);
    // The panels lie over the question in the same cell; the progress panel in front.
    stack->addWidget(buildQuestion(), 0, 0);
    stack->addWidget(m_noUpdateBox = buildNoUpdateBox(), 0, 0);
    stack->addWidget(m_progressBox = buildProgressBox(), 0, 0);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildHeader());
    layout->addWidget(body, 1);
    // The fixed size is set before the centring below, so rect().center() is (220, 125) when the
    // window is moved.
    setFixedSize(440, 250);

    // These connections use m_animation and m_cancel, which buildProgressBox() assigned above, so
    // they must stay after the panels are built.
    connect(&m_updater, &Updater::progressStarted, this, &UpdaterWindow::showProgress);
    connect(&m_updater, &Updater::progressStopped, m_animation, &LoopAnimation::stop);
    connect(&m_updater, &Updater::progressStopped, m_cancel, [this] { m_cancel->setEnabled(false); });
    if (QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

QWidget* UpdaterWindow::buildHeader() {
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("header"));
    header->setAutoFillBackground(true);
    QPalette white = header->palette();
    white.setColor(QPalette::Window, Qt::white);
    header->setPalette(white);

    m_headline = new QLabel(Branding::productName() + QStringLiteral(" updaten"), header);
    m_headline->setObjectName(QStringLiteral("lblHeadeline"));
    QFont big = m_headline->font();
    big.setPointSize(15);
    big.setBold(true);
    m_headline->setFont(big);
    auto* line = new QLabel(QStringLiteral("Sucht nach Updates und installiert diese bei Bedarf."), header);
    line->setObjectName(QStringLiteral("lblHeaderInfo"));
    auto* picture = new QLabel(header);
    picture->setObjectName(QStringLiteral("picHeader"));
    picture->setPixmap(headerPicture());

    auto* texts = new QVBoxLayout;
    texts->addWidget(m_headline);
    texts->addWidget(line);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(14, 10, 14, 10);
    row->addLayout(texts, 1);
    row->addWidget(picture);
    return header;
}

QWidget* UpdaterWindow::buildQuestion() {
    auto* box = new QWidget(this);
    auto* question = new QLabel(
        QStringLiteral("Auf dem Server gibt es eine neue Version. Möchten Sie diese herunterladen?"), box);
    question->setObjectName(QStringLiteral("lblNoUpdate"));
    question->setWordWrap(true);
    m_update = new QPushButton(QStringLiteral("Ja"), box);
    m_update->setObjectName(QStringLiteral("cmdUpdate"));
    // As the default button, Ja is triggered by Enter.
    m_update->setDefault(true);
    m_no = new QPushButton(QStringLiteral("Nein"), box);
    m_no->setObjectName(QStringLiteral("cmdNo"));
    connect(m_update, &QPushButton::clicked, this, &UpdaterWindow::runUpdate);
    // Nein is used before any run, so m_running is false and closeEvent() accepts the close.
    connect(m_no, &QPushButton::clicked, this, &QWidget::close);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_update);
    buttons->addWidget(m_no);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(question);
    layout->addStretch(1);
    layout->addLayout(buttons);
    return box;
}

QWidget* UpdaterWindow::buildProgressBox() {
    QWidget* box = panel(this, "inProgressBox");
    auto* text = new QLabel(QStringLiteral("Das Update wird heruntergeladen und installiert."), box);
    text->setAlignment(Qt::AlignCenter);
    m_animation = new LoopAnimation(QStringLiteral(":/updater/progress.svg"), box);
    m_animation->setObjectName(QStringLiteral("aniProgress"));
    // The way out of a slow download; the installed client stays as it is.
    m_cancel = new QPushButton(QStringLiteral("Abbrechen"), box);
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(m_cancel, &QPushButton::clicked, &m_updater, &Updater::cancel);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(text);
    layout->addWidget(m_animation, 1, Qt::AlignCenter);
    layout->addWidget(m_cancel, 0, Qt::AlignRight);
    return box;
}

QWidget* UpdaterWindow::buildNoUpdateBox() {
    QWidget* box = panel(this, "noUpdateBox");
    auto* text = new QLabel(QStringLiteral("Es gibt keine Updates."), box);
    text->setAlignment(Qt::AlignCenter);
    auto* exit = new QPushButton(QStringLiteral("Beenden"), box);
    exit->setObjectName(QStringLiteral("frmExit"));
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(text, 1);
    layout->addWidget(exit, 0, Qt::AlignRight);
    return box;
}

void UpdaterWindow::prepare() {
    connect(
        &m_updater, &Updater::started, this,
        [this](Updater::Start start) {
            // The single-shot connection is dropped after the first started signal. NoUpdate shows
            // its panel and still reports true; only Quit reports false, and any other start
            // leaves the question in front.
            if (start == Updater::Start::NoUpdate)
                m_noUpdateBox->show();
            emit prepared(start != Updater::Start::Quit);
        },
        Qt::SingleShotConnection);
    // The connection is made before start(), so a started signal emitted at once inside the call
    // is not missed.
    m_updater.start();
}

void UpdaterWindow::showProgress() {
    m_progressBox->show();
    // raise() keeps the progress panel in front of the other panels in the shared cell, whichever
    // of them was shown.
    m_progressBox->raise();
    m_animation->start();
}

void UpdaterWindow::runUpdate() {
    // The flag is set before the run starts, so any close in between is ignored; the finished
    // handler clears it first so that its own close() is accepted.
    m_running = true;
    m_update->setEnabled(false);
    m_no->setEnabled(false);
    connect(
        &m_updater, &Updater::finished, this,
        [this] {
            m_running = false;
            close();
        },
        Qt::SingleShotConnection);
    // The finished handler is connected beforehand, so a finish signalled during this call still
    // closes the window.
    m_updater.runUpdate();
}

void UpdaterWindow::closeEvent(QCloseEvent* event) {
    // The run is one sequence that must not be cut off halfway; it closes the window itself.
    // Ending on a signal stops a download, which has changed nothing yet: the run may end right
    // here, inside this close. A replacement under way is finished first.
    if (m_running && QuitGate::terminating())
        m_updater.cancel();
    // While the run is marked, every close is refused, including the title-bar button.
    if (m_running)
        event->ignore();
    else
        event->accept();
}

std::function<void(UpdaterHooks::Icon, const QString&, const QString&)> UpdaterWindow::promptMessages() {
    return [](UpdaterHooks::Icon icon, const QString& title, const QString& text) {
        // Ending on a signal: no box may hold the program up (the log has the line).
        if (QuitGate::terminating())
            return;
        // Icons other than Information and Critical are shown without an icon.
        Prompter::Icon shown = Prompter::Icon::NoIcon;
        if (icon == UpdaterHooks::Icon::Information)
            shown = Prompter::Icon::Information;
        else if (icon == UpdaterHooks::Icon::Critical)
            shown = Prompter::Icon::Critical;
        // The active window can be null when none has focus; Ok is both the only button and the
        // default.
        Prompter::instance().message(QApplication::activeWindow(), shown, title, text, QMessageBox::Ok,
                                     QMessageBox::Ok);
    };
}

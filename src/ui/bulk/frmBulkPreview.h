#pragma once

#include "bulk/BulkPreview.h"

#include <QDialog>
#include <QTimer>
#include <memory>

class BulkPreviewModel;
class QLabel;
class QPushButton;
class QTableView;

// "Vorschau": what a bulk run would send, looked at before sending. "Senden …" accepts (the
// caller starts the send action with its usual question), "Schließen" only closes. The rows
// appear at once; the totals at the foot are added up in steps between events, so the window
// stays live for any list length.
class frmBulkPreview : public QDialog {
    Q_OBJECT
public:
    // balance: the credits the main window knows, -1 when unknown.
    frmBulkPreview(const QList<MultiSmsEntry>& entries, const QString& tmpl, const SendOptions& options,
                   qint32 balance, QWidget* parent = nullptr);
    ~frmBulkPreview() override;

    // The balance arrived (-1: unknown): the foot line compares against it.
    void setBalance(qint32 balance);
    const BulkPreview& preview() const { return *m_preview; }
    BulkPreviewModel* model() const { return m_model; }
    bool totalsComplete() const { return m_preview->totals().complete(); }

    static constexpr int kRowsPerStep = 4000;

private:
    void computeStep();
    void showTotals();

    std::unique_ptr<BulkPreview> m_preview;
    BulkPreviewModel* m_model = nullptr;
    qint32 m_balance;
    QTimer m_step;

    QTableView* tvPreview = nullptr;
    QLabel* lblTotals = nullptr;
    QPushButton* cmdSend = nullptr;
    QPushButton* cmdCancel = nullptr;
};

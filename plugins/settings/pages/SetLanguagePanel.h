#pragma once

#include "ZovPanel.h"

#include <QModelIndex>

class FlickCharm;
class QStringListModel;
class SetItemListDelegate;
struct Ui_SetLanguagePanel;

// The settings page "Language": the framework's languages, each in its own
// language, the current one marked. A tap stores the language and has the
// main program switch to it.
class SetLanguagePanel : public ZovPanel
{
    Q_OBJECT

public:
    explicit SetLanguagePanel(QWidget *parent = nullptr);
    ~SetLanguagePanel() override;

    void setVisible(bool visible) override;
    // The names are shown in their own languages: nothing to translate.
    void retranslateUi() override {}

    // Row height for an application window of that height: 60 at 480,
    // kept within 42 to 72.
    static int rowHeight(int windowHeight);

public slots:
    void on_listView_clicked(const QModelIndex &index);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    Ui_SetLanguagePanel *ui = nullptr;
    SetItemListDelegate *m_delegate = nullptr;
    QStringListModel *m_model = nullptr;
    FlickCharm *m_flickCharm = nullptr;

    Q_DISABLE_COPY(SetLanguagePanel)
};

#pragma once

#include "AppIdDefine.h"
#include "CtrlKeyPair.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QGridLayout;
class QLabel;
class QPushButton;
class ZovIniConfig;

// Steering-wheel (app 304) and panel (app 305) key learning: the learned
// lists and the key-map files they are kept in ("DoziDeve.config",
// "KanvioKey.config", "KeyMaps-16" of "FactoryConfig.ini").
class FKLearnWindow : public QWidget
{
    Q_OBJECT

public:
    explicit FKLearnWindow(AppIdDefine id, QWidget *parent = nullptr);
    ~FKLearnWindow() override;

    // The open learning window (the last one made), null when none is open.
    static FKLearnWindow *getInstance();
    // Shows learning for the id (304 the steering-wheel keys, other ids the
    // panel keys); an open window of another id is replaced.
    static void showFKLearningWindow(AppIdDefine id);
    // Key-sample frames of group 19 while learning.
    void onRecvKeyDatas(unsigned char command, const char *data, unsigned char length);

    AppIdDefine appId() const { return m_appId; }
    // The two-line list: channel 21 in the steering-wheel window, 16 in the
    // panel window.
    QList<CtrlKeyPair> keyPairs() const { return m_keyPairs; }
    QList<CtrlKeyPair> keyPairs26() const { return m_keyPairs26; }
    QList<CtrlKeyPair> keyPairs27() const { return m_keyPairs27; }
    QList<CtrlKeyPair> kanvioKeyPairs() const { return m_kanvioKeyPairs; }
    void setKeyPairs(const QList<CtrlKeyPair> &pairs) { m_keyPairs = pairs; }
    void setKeyPairs26(const QList<CtrlKeyPair> &pairs) { m_keyPairs26 = pairs; }
    void setKeyPairs27(const QList<CtrlKeyPair> &pairs) { m_keyPairs27 = pairs; }
    void setKanvioKeyPairs(const QList<CtrlKeyPair> &pairs) { m_kanvioKeyPairs = pairs; }
    unsigned resistanceValue() const { return m_resistance; }
    unsigned savedResistanceValue() const { return m_savedResistance; }

    // "%1=%2": key code and match value in lower-case hexadecimal.
    static QString keyEntryText(const CtrlKeyPair &pair);
    static QStringList keyEntryTexts(const QList<CtrlKeyPair> &pairs);

    void setKeyLearnedState(unsigned key, bool learned);
    QPushButton *keyButton(unsigned key) const { return m_keyButtons.value(key); }

public slots:
    // Each save answers whether the file was written; a save kept from the
    // disk (ACC off, a file that cannot be written) answers false and logs.
    bool onSaveConfig();
    bool onSaveSWCKeyConfig();
    bool onSaveKanvioKeyConfig();
    bool onSavePanelKeyConfig();
    void onReadConfig();
    void onReadSWCKeyConfig();
    void onReadKanvioKeyConfig();
    void onReadPanelKeyConfig();
    void parserKeyLearnedValueAndSet(QString text, QList<CtrlKeyPair> &list);

private:
    void buildForm();
    bool writeStore(ZovIniConfig &store, const QString &path, bool saveAs);

    AppIdDefine m_appId;
    QList<CtrlKeyPair> m_keyPairs;
    QList<CtrlKeyPair> m_keyPairs26;
    QList<CtrlKeyPair> m_keyPairs27;
    QList<CtrlKeyPair> m_kanvioKeyPairs;
    unsigned m_resistance = 1;
    unsigned m_savedResistance = 1;
    QMap<unsigned, QPushButton *> m_keyButtons;
    QGridLayout *m_grid = nullptr;
    QLabel *m_labResistance = nullptr;
    QCheckBox *m_chkHight = nullptr;
    QCheckBox *m_chkLow = nullptr;
    QButtonGroup *m_resistanceGroup = nullptr;
};

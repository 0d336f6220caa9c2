/*
 * Fills the content area of a modal chooser and keeps the pick until the caller reads it. A caller
 * sets one of three modes, shows the dialog, then reads the result. Each mode setter ends in
 * setContentLayout, whose stored pointer makes a further mode setter return at once. The option
 * list keeps its state in the button group, while the slider keeps its own in value and copies it
 * to the display after each step.
 */
#include "SelectDialog.h"

#include "FlowLayout.h"
#include "Ui_SelectDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>

SelectDialog::SelectDialog(QWidget *parent)
    : ZovDialog(parent, true)
    , ui(new Ui_SelectDialog)
{
    ui->setupUi(this);
}

SelectDialog::~SelectDialog()
{
    // The label is a member: take it out of the content area before the
    // widgets go with the dialog.
    m_message.setParent(nullptr);
    // Frees only the holder of pointers; the widgets are children of the dialog and go with it.
    delete ui;
}

void SelectDialog::setWindowTitle(const QString &title)
{
    ui->txtTitle->setText(title);
}

void SelectDialog::setContentLayout(QLayout *layout)
{
    m_contentLayout = layout;
    // setLayout also reparents the widgets already in the layout, which is how the boxes and
    // buttons created without a parent get their owner.
    ui->widgetContent->setLayout(layout);
}

void SelectDialog::setContentText(QString text)
{
    if (m_contentLayout)
        return;
    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(20, 20, 20, 20);
    m_message.setText(text);
    m_message.setAlignment(Qt::AlignCenter);
    m_message.setWordWrap(true);
    layout->addWidget(&m_message);
    setContentLayout(layout);
}

void SelectDialog::setCheckBoxListMode(QStringList items, QString current, bool exclusive)
{
    if (m_contentLayout)
        return;
    auto *layout = new FlowLayout(nullptr, 20, 20, 20);
    m_optionGroup = new QButtonGroup(this);
    m_optionGroup->setExclusive(exclusive);
    // Both sides are trimmed, so a cell reading "km " still finds the option "km". Without a match
    // no box starts checked.
    const QString wanted = current.trimmed();
    for (int i = 0; i < items.size(); ++i) {
        auto *box = new QCheckBox(items.at(i));
        box->setFocusPolicy(Qt::StrongFocus);
        // The list position serves as the button id, so checkedId() is already the option's index.
        m_optionGroup->addButton(box, i);
        if (items.at(i).trimmed() == wanted)
            box->setChecked(true);
        layout->addWidget(box);
    }
    setContentLayout(layout);
}

void SelectDialog::setSliderMode(int min, int max, int step, int value, QString unit)
{
    if (m_contentLayout)
        return;
    this->unit = unit;
    minimum = min;
    maximum = max;
    this->step = step;
    // A start value outside the bounds is pulled in: 250 with bounds 30 and 240 starts at 240.
    this->value = qMin(qMax(value, min), max);

    auto *layout = new QHBoxLayout;
    layout->setSpacing(20);
    auto *dec = new QPushButton(QStringLiteral("-"));
    dec->setObjectName(QStringLiteral("btnDec"));
    connect(dec, &QPushButton::clicked, this, &SelectDialog::onSliderDecButtonClicked);
    m_valueDisplay = new QPushButton;
    m_valueDisplay->setObjectName(QStringLiteral("btnValue"));
    m_valueDisplay->setEnabled(false);
    m_valueDisplay->setMinimumSize(300, 60);
    auto *inc = new QPushButton(QStringLiteral("+"));
    inc->setObjectName(QStringLiteral("btnInc"));
    connect(inc, &QPushButton::clicked, this, &SelectDialog::onSliderIncButtonClicked);
    layout->addWidget(dec);
    layout->addWidget(m_valueDisplay);
    layout->addWidget(inc);
    setContentLayout(layout);
    // Comes last because it needs m_valueDisplay, value and unit to be set.
    showSliderValue();
}

int SelectDialog::getCheckedIndex()
{
    return m_optionGroup ? m_optionGroup->checkedId() : -1;
}

int SelectDialog::getSliderValue()
{
    return value;
}

QString SelectDialog::getSliderValueText()
{
    return m_valueDisplay ? m_valueDisplay->text() : QString();
}

void SelectDialog::hideButtons()
{
    ui->lineBottom->hide();
    ui->btnCancel->hide();
    ui->btnOk->hide();
}

void SelectDialog::on_btnOk_clicked()
{
    accept();
    hide();
}

void SelectDialog::on_btnCancel_clicked()
{
    reject();
    hide();
}

void SelectDialog::onSliderIncButtonClicked()
{
    // The last step may be shorter: from 235 with step 10 and maximum 240 it stops at 240, and the
    // way down then runs 230, 220.
    value = qMin(value + step, maximum);
    showSliderValue();
}

void SelectDialog::onSliderDecButtonClicked()
{
    value = qMax(value - step, minimum);
    showSliderValue();
}

void SelectDialog::showSliderValue()
{
    if (m_valueDisplay)
        m_valueDisplay->setText(QString::number(value) + unit);
}

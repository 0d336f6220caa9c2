/*
 * Builds the dialog's widgets, layouts, style and button texts in one call of setupUi(), which
 * ends by setting the texts through retranslateUi() and connecting slots by name. The label's text
 * is left to the caller, so one form can serve both the question and the result.
 */
#pragma once

#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Form of the factory-configuration question and result: a word-wrapped
// text over a row of two buttons. Cancel comes first in the focus chain, so
// the key that confirms without looking does not overwrite the unit.
class Ui_CopyFactoryConfigDialog
{
public:
    // Owned by the dialog through Qt's parent chain: this class deletes nothing, and the pointers
    // dangle once the dialog is gone.
    QVBoxLayout *verticalLayout = nullptr;
    QLabel *label = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;

    // Meant for one call per dialog: a second would create new widgets, while Qt refuses a second
    // top-level layout.
    void setupUi(QDialog *CopyFactoryConfigDialog)
    {
        if (CopyFactoryConfigDialog->objectName().isEmpty())
            CopyFactoryConfigDialog->setObjectName(QStringLiteral("CopyFactoryConfigDialog"));
        CopyFactoryConfigDialog->resize(460, 260);
        // Qt 5 drops a "::checked" selector; the pseudo-state is ":checked".
        CopyFactoryConfigDialog->setStyleSheet(QStringLiteral(
                "QPushButton{background:rgba(20, 20, 20, 185);border-radius:5px;"
                "border:1px solid #555;color:#fff;}\n"
                "QPushButton:pressed,QPushButton:checked{background-color:"
                "qlineargradient(spread:pad, x1:0, y1:0, x2:0, y2:1, "
                "stop:0 rgba(255, 114, 2, 255), stop:0.33 rgba(255, 145, 2, 255), "
                "stop:0.6 rgba(255, 197, 1, 255), stop:1 rgba(255, 251, 0, 255));}"));

        verticalLayout = new QVBoxLayout(CopyFactoryConfigDialog);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(20);
        verticalLayout->setContentsMargins(20, 30, 20, 20);

        label = new QLabel(CopyFactoryConfigDialog);
        label->setObjectName(QStringLiteral("label"));
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        verticalLayout->addWidget(label);

        // Created without a parent; addLayout() below hands it to the vertical layout.
        horizontalLayout = new QHBoxLayout();
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setSpacing(20);
        btnOk = new QPushButton(CopyFactoryConfigDialog);
        btnOk->setObjectName(QStringLiteral("btnOk"));
        btnOk->setMinimumSize(QSize(160, 58));
        horizontalLayout->addWidget(btnOk);
        btnCancel = new QPushButton(CopyFactoryConfigDialog);
        btnCancel->setObjectName(QStringLiteral("btnCancel"));
        btnCancel->setMinimumSize(QSize(160, 58));
        horizontalLayout->addWidget(btnCancel);
        verticalLayout->addLayout(horizontalLayout);

        // Both buttons must already be in the same window, or Qt ignores the order.
        QWidget::setTabOrder(btnCancel, btnOk);

        retranslateUi(CopyFactoryConfigDialog);
        // Finds slots named like on_btnOk_clicked, so the object names must be set before this.
        QMetaObject::connectSlotsByName(CopyFactoryConfigDialog);
    }

    // Touches texts alone, so it can be called again after a language change.
    void retranslateUi(QDialog *CopyFactoryConfigDialog)
    {
        CopyFactoryConfigDialog->setWindowTitle(QStringLiteral("CopyFactoryConfigDlg"));
        btnOk->setText(QCoreApplication::translate("CopyFactoryConfigDialog", "Ok"));
        btnCancel->setText(QCoreApplication::translate("CopyFactoryConfigDialog", "Cancel"));
    }
};

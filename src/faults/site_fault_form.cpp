/*
 * Works with fault tickets for sites. Choosing a circle narrows the SSA list and the ticket grid.
 * Choosing an SSA narrows the site list and the grid. Choosing a site and then its entry fills the
 * service, IP and VLAN labels and colours the third label by the site's LIVE value. Leaving the
 * ticket number box looks the ticket up and fills the boxes, the history and the tunnel labels.
 * Each handler opens the shared connection, queries, and closes it inside stopOnError. The number
 * and stored history of the last lookup are kept as a pair for lookedUpHistory().
 */
#include "faults/site_fault_form.h"

#include "faults/circle_contacts_form.h"
#include "faults/fault_tickets.h"
#include "faults/ssa_contacts_form.h"
#include "masterdata/equipment_details_form.h"
#include "ui/action_policy.h"
#include "ui/clickable_label.h"
#include "ui/enter_navigation.h"
#include "ui/list_box.h"
#include "ui/query_grid.h"
#include "ui/workstation_macs.h"
#include "ui_site_fault_form.h"

#include <QMouseEvent>

namespace faults {

namespace {

// This is the grid's starting list, and the list showOpenTickets() returns to: every ticket whose
// status is not CLOSED, across all circles.
const QString allOpenTickets = QStringLiteral("select * from BTS_FAULT where STATUS<>'CLOSED'");

} // namespace

SiteFaultForm::SiteFaultForm(core::AppContext& app, QWidget* parent)
    : QWidget(parent)
    , m_app(app)
    , m_ui(std::make_unique<Ui::SiteFaultForm>())
    , m_db(app.database) {
    m_ui->setupUi(this);
    ui::keepTypedText(this);
    ui::enterMovesFocus(m_ui->Text1);
    // Text1 is filtered so that leaving it for another control runs the ticket lookup and a mouse
    // press clears it. The destructor removes the filter before the controls go.
    m_ui->Text1->installEventFilter(this);
    ui::onListPick(m_ui->Combo1, this, &SiteFaultForm::chooseCircle);
    ui::onListPick(m_ui->Combo2, this, &SiteFaultForm::chooseSsa);
    ui::onListPick(m_ui->Combo3, this, &SiteFaultForm::chooseSite);
    ui::onListPick(m_ui->Combo4, this, &SiteFaultForm::showSiteDetails);
    connect(m_ui->Label5, &ui::ClickableLabel::clicked, this, &SiteFaultForm::showCircleContacts);
    connect(m_ui->Label6, &ui::ClickableLabel::clicked, this, &SiteFaultForm::showSsaContacts);
    connect(m_ui->Label8, &ui::ClickableLabel::clicked, this, &SiteFaultForm::showEquipment);
    connect(m_ui->Command1, &QPushButton::clicked, this, &SiteFaultForm::openFault);
    connect(m_ui->Command2, &QPushButton::clicked, this, &SiteFaultForm::updateFault);
    connect(m_ui->Command4, &QPushButton::clicked, this, &SiteFaultForm::closeFault);
    ui::followLoads(m_ui->MSHFlexGrid1, m_ui->Label9, m_app.dialogs);
    load();
}

// Tearing the controls down moves the focus; no lookup may run on a screen
// that is going away.
SiteFaultForm::~SiteFaultForm() {
    m_ui->Text1->removeEventFilter(this);
}

bool SiteFaultForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_ui->Text1) {
        // A press clears both the number and the history box, so no history from an earlier ticket
        // stays beside a new number.
        if (ui::leavesForAnotherControl(event))
            lookUpTicket();
        else if (event->type() == QEvent::MouseButtonPress) {
            m_ui->Text1->clear();
            m_ui->Text3->clear();
        }
    }
    // The event always goes on to the base filter, so the box still gets its focus change and its
    // click.
    return QWidget::eventFilter(watched, event);
}

void SiteFaultForm::load() {
    ui::stopOnError(m_app.dialogs, &m_db, [this] {
        m_db.open();
        // Circles fill Combo1 first, then the open tickets load, then the fault kinds and the
        // count follow. The connection closes only after all of them.
        ui::appendEntries(m_ui->Combo1, db::trimmedColumnValues(
                                            m_db.query(QStringLiteral("select circle from circle")),
                                            QStringLiteral("circle")));
        showOpenTickets();
        ui::appendEntries(m_ui->Combo5, faultKinds());
        showCount();
        m_db.close();
    });
}

void SiteFaultForm::showOpenTickets() {
    showTickets(allOpenTickets, {});
}

// The grid reads on a connection of its own; the count follows it.
void SiteFaultForm::showTickets(const QString& sql, const db::Params& params) {
    m_ui->MSHFlexGrid1->load(m_db.settings(), sql, params);
}

void SiteFaultForm::showCount() {
    ui::setRowCountCaption(m_ui->Label9, m_ui->MSHFlexGrid1);
}

void SiteFaultForm::chooseCircle() {
    ui::stopOnError(m_app.dialogs, &m_db, [this] {
        // The circle is read once and bound as text to both the SSA query and the grid filter. The
        // empty last argument leaves Combo2 showing no SSA until one is picked.
        const QString circle = m_ui->Combo1->currentText();
        m_db.open();
        ui::replaceEntries(
            m_ui->Combo2,
            db::trimmedColumnValues(m_db.query(QStringLiteral("select SSA from ssa where circle=?"),
                                               {db::text(circle)}),
                                    QStringLiteral("SSA")),
            QString());
        // Only tickets that are not CLOSED are listed. The double space in the SQL does not matter
        // to the query.
        showTickets(QStringLiteral("select * from BTS_FAULT where  CIRCLE= ? AND STATUS<>'CLOSED'"),
                    {db::text(circle)});
        showCount();
        m_db.close();
    });
}

void SiteFaultForm::chooseSsa() {
    ui::stopOnError(m_app.dialogs, &m_db, [this] {
        const QString ssa = m_ui->Combo2->currentText();
        m_db.open();
        ui::replaceEntries(
            m_ui->Combo3,
            db::trimmedColumnValues(
                m_db.query(QStringLiteral("select distinct site from af_site where circle=? and "
                                          "ssa=? and status<>'INACTIVE'"),
                           {db::text(m_ui->Combo1->currentText()), db::text(ssa)}),
                QStringLiteral("site")),
            QString());
        showTickets(QStringLiteral("select * from BTS_FAULT where  SSA= ? AND STATUS<>'CLOSED'"),
                    {db::text(ssa)});
        showCount();
        m_db.close();
    });
}

void SiteFaultForm::chooseSite() {
    ui::stopOnError(m_app.dialogs, &m_db, [this] {
        // The three detail labels are emptied, so details of the previous site do not stay while
        // Combo4 holds the new site's entries.
        m_ui->Label1->clear();
        m_ui->Label2->clear();
        m_ui->Label3->clear();
        m_db.open();
        // One entry per active equipment row of the site.
        ui::replaceEntries(
            m_ui->Combo4,
            db::trimmedColumnValues(
                m_db.query(QStringLiteral("select site from af_site where circle=? and ssa=?and "
                                          "site=? and status='ACTIVE'"),
                           {db::text(m_ui->Combo1->currentText()),
                            db::text(m_ui->Combo2->currentText()),
                            db::text(m_ui->Combo3->currentText())}),
                QStringLiteral("site")),
            QString());
        m_db.close();
    });
}

void SiteFaultForm::showSiteDetails() {
    ui::stopOnError(m_app.dialogs, &m_db, [this] {
        m_db.open();
        // Each row overwrites the labels, so with several rows the last one wins. With no rows the
        // labels stay empty from chooseSite, and m_siteState keeps its earlier value, which still
        // decides the colour.
        for (auto row = m_db.query(
                 QStringLiteral("select * from af_site where circle=? and ssa=?and site=?"),
                 {db::text(m_ui->Combo1->currentText()), db::text(m_ui->Combo2->currentText()),
                  db::text(m_ui->Combo3->currentText())});
             !row.atEnd(); row.next()) {
            m_ui->Label1->setText(QStringLiteral("SERVICE: ") +
                                  row.trimmed(QStringLiteral("SERVICE")));
            m_ui->Label2->setText(QStringLiteral("IP: ") + row.trimmed(QStringLiteral("ip")));
            m_ui->Label3->setText(QStringLiteral("OUTER VLAN : ") +
                                  row.trimmed(QStringLiteral("VLAN")));
            // The user field is shown as stored, untrimmed, unlike the other fields.
            m_ui->Label10->setText(row.field(QStringLiteral("user")));
            m_siteState = row.trimmed(QStringLiteral("LIVE"));
        }
        m_db.close();
        colourSiteState();
    });
}

void SiteFaultForm::colourSiteState() {
    // Only the Window role of a copy of the palette changes: green when siteIsUp accepts
    // m_siteState, red otherwise.
    QPalette palette = m_ui->Label3->palette();
    palette.setColor(QPalette::Window,
                     siteIsUp(m_siteState) ? QColor(0, 255, 0) : QColor(255, 0, 0));
    m_ui->Label3->setPalette(palette);
}

void SiteFaultForm::lookUpTicket() {
    ui::stopOnError(m_app.dialogs, &m_db, [this] {
        m_db.open();
        // When no ticket matches, nothing in the boxes changes, but colourSiteState still runs
        // with the state left by the last lookup.
        if (const auto ticket = findTicket(m_db, ftNumber())) {
            // Only the texts change: the lists may still belong to an earlier choice.
            m_ui->Combo1->setEditText(ticket->circle);
            m_ui->Combo2->setEditText(ticket->ssa);
            m_ui->Combo3->setEditText(ticket->site);
            setHistory(ticket->history);
            // The number and the stored history are saved together, so lookedUpHistory() can pair
            // them later.
            m_lookedUpNumber = ftNumber();
            m_lookedUpHistory = ticket->storedHistory;
            // showEquipment reads the tunnel id back out of this label's text through tunnelIdOf.
            m_ui->Label3->setText(QStringLiteral("TUNNEL ID : ") + ticket->tunnelId);
            // The BTS rows for the tunnel id overwrite the state and labels, so the last row wins.
            // With no row, the site state from before is kept.
            for (auto row = m_db.query(QStringLiteral("select * from BTS where id=?"),
                                       {db::text(ticket->tunnelId)});
                 !row.atEnd(); row.next()) {
                m_siteState = row.trimmed(QStringLiteral("LIVE"));
                m_ui->Combo4->setEditText(row.trimmed(QStringLiteral("SSID")));
                m_ui->Label1->setText(QStringLiteral("BNG: ") + row.trimmed(QStringLiteral("bng")));
                m_ui->Label2->setText(QStringLiteral("IP: ") + row.trimmed(QStringLiteral("ip")));
            }
        }
        m_db.close();
        colourSiteState();
    });
}

// The history box shows one entry line per line; stored, the lines end in
// CR LF.
QString SiteFaultForm::history() const {
    // Each line feed becomes CR LF; for example "a\nb" becomes "a\r\nb".
    return m_ui->Text3->toPlainText().replace(u'\n', QStringLiteral("\r\n"));
}

void SiteFaultForm::setHistory(const QString& text) {
    // The text is copied because the argument is const. "a\r\nb" becomes "a\nb", and a lone CR
    // stays as it is.
    m_ui->Text3->setPlainText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

QString SiteFaultForm::lookedUpHistory(const QString& ftNumber) const {
    // The stored history comes back only for the number last looked up. Any other number, for
    // example one typed but not yet looked up, gets an empty string.
    return ftNumber == m_lookedUpNumber ? m_lookedUpHistory : QString();
}

QString SiteFaultForm::ftNumber() const {
    // Trimming makes " 123 " and "123" the same number for lookup and comparison.
    return m_ui->Text1->text().trimmed();
}

QString SiteFaultForm::workstationUser() {
    return operatorAt(m_db, ui::workstationMacOf(m_app.adapters, m_app.dialogs));
}

void SiteFaultForm::showCircleContacts() {
    ui::stopOnError(m_app.dialogs, &m_db, [this] {
        const QString circle = m_ui->Combo1->currentText();
        // The optional separates "no CIRCLE row" (the form shows only the circle name) from a row
        // whose columns are empty.
        std::optional<QStringList> contacts;
        m_db.open();
        for (auto row = m_db.query(QStringLiteral("select * from CIRCLE where circle=?"),
                                   {db::text(circle)});
             !row.atEnd(); row.next()) {
            contacts.emplace();
            // Columns 1 to 6 are taken by position, so column 0 is skipped. emplace() starts a
            // fresh list on each row, so the last row's contacts win.
            for (int column = 1; column <= 6; ++column)
                *contacts << row.trimmed(column);
        }
        m_db.close();
        // The contacts form opens even when no row matched.
        if (CircleContactsForm* form = CircleContactsForm::open(m_app)) {
            form->showCircle(circle);
            if (contacts)
                form->showContacts(*contacts);
        }
    });
}

void SiteFaultForm::showSsaContacts() {
    ui::stopOnError(m_app.dialogs, &m_db, [this] {
        const QString ssa = m_ui->Combo2->currentText();
        std::optional<QStringList> contacts;
        m_db.open();
        for (auto row =
                 m_db.query(QStringLiteral("select * from SSA where SSA=?"), {db::text(ssa)});
             !row.atEnd(); row.next()) {
            contacts.emplace();
            // Here eight columns, 2 to 9, are taken by position, and the last row wins as above.
            for (int column = 2; column <= 9; ++column)
                *contacts << row.trimmed(column);
        }
        m_db.close();
        if (SsaContactsForm* form = SsaContactsForm::open(m_app)) {
            // The form gets the circle from Combo1 with the SSA, although only the SSA was
            // queried.
            form->showNames(m_ui->Combo1->currentText(), ssa);
            if (contacts)
                form->showContacts(*contacts);
        }
    });
}

// Every step goes on past a failure: the equipment record opens whatever
// the database said. Without a tunnel id there is nothing to read, and the
// record shows as it was.
void SiteFaultForm::showEquipment() {
    // The id comes from Label3, which lookUpTicket fills with the "TUNNEL ID : " prefix.
    const QString tunnelId = tunnelIdOf(m_ui->Label3->text());
    std::optional<QStringList> equipment;
    if (!tunnelId.isEmpty()) {
        ui::ContinueOnError steps(&m_db);
        steps.step([&] { m_db.open(); });
        steps.step([&] {
            // Columns 1 to 14 of each bts row are kept, and the last row wins.
            for (auto row = m_db.query(QStringLiteral("select * from bts where id=?"),
                                       {db::text(tunnelId)});
                 !row.atEnd(); row.next()) {
                equipment.emplace();
                for (int column = 1; column <= 14; ++column)
                    *equipment << row.trimmed(column);
            }
        });
        steps.step([&] { m_db.close(); });
    }
    // open() may return null. The equipment is passed only when a row was read.
    if (auto* form = masterdata::EquipmentDetailsForm::open(m_app); form && equipment)
        form->showEquipment(tunnelId, *equipment);
}

} // namespace faults

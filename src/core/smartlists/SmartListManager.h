#pragma once

#include <QString>
#include <vector>

#include "core/database/SmartSql.h"

// Smart cache lists: lists defined by rules instead of by membership. A list's
// rules are kept as an XML description (root SmartList, one Branch per rule with
// noun, operation, adj, Limit, LiveUpdate and booleanOperation) in the
// XMLdescription column of cacheListKeys.
namespace SmartListManager {

// ---- the rule editor's result

// The rows of the rule editor as a value: one rule a row, the limit, the
// live-update box and whether any rule (or) or every rule (and) must hold.
struct SmartListRules {
    struct Rule {
        QString noun, operation, adj;
    };
    std::vector<Rule> rules;             // the rows shown, at least one
    QString limit = QStringLiteral("0"); // the limit as typed when limited, else "0"
    bool liveUpdate = false;
    bool matchAny = false;
};

// The description of the rules: the XML the list keeps (one Branch per rule;
// a rule list without rows gives one empty Branch).
QString CreateSmartXML(const SmartListRules &rules);

// ---- creating and editing smart lists

// Creates the smart list "New Smart Cachelist" (or the first free "New Smart
// Cachelist-<n>") with that description, tells that the lists changed and
// returns its name; empty when a lookup failed (told).
QString createSmartList(const QString &description, bool liveUpdate);
// The stored description of the cache list of that name (matched exactly), or
// empty text (after a message when the database fails).
QString GetXMLDesc(const QString &name);
// Replaces the stored description of the smart list of that name, keeping its
// key, name and flags. When the replacement fails, the stored row stays as it
// was. Commits nothing: the refresh of the cache list that follows commits.
void UpdateSmartCachelist(const QString &name, const QString &description);

} // namespace SmartListManager

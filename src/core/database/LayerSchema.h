#pragma once

#include <QString>

class SqlDatabase;

// What a library keeps to carry the user's own layer to other machines:
// the state of each field of the layer with when and where it last changed
// (layerstate), what each other machine was last given and sent
// (layerpeers), the corrections two machines set differently within a day
// (layerconflicts), and a stable id of each list and each waypoint the user
// made (layerid), the same on every machine: made from what it was first
// called (a list's name; a waypoint's cache and code), so that a list of one
// name made on two machines (the list of one file imported on both) is one.
namespace LayerSchema {

// Makes what is missing (tables, columns, the triggers that give a new list
// or own waypoint its id, the ids of those made before). False with `problem`.
bool ensure(SqlDatabase &db, QString *problem);

} // namespace LayerSchema

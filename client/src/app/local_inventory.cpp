/*
 * Rebuilds the backpack's panel list and sorts it by the view flags.
 */
#include "app/local_inventory.h"

namespace client::app {

void PlayerLocalInventory::regroup_cards() {
    grouped = group_cards(backpack);
    if (const auto key = inventory_sort_of(view_flags[2])) sort_groups(grouped, *key, view_flags[0] != 0);
}

}  // namespace client::app

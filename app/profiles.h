// Profiles: named sets of the per-profile settings, one file each, one of them current.
// They arrive with their own module; until then save_settings reaches them only through
// these two calls, which do nothing while no profile exists (and none exists yet).
#pragma once

namespace rvapp {

// Before settings.ini is saved: refresh the current profile's summary from the store and
// record its file name under the key "profile".
void note_current_profile();
// After settings.ini is saved: write the current profile's file. The result is ignored.
void write_current_profile();

}  // namespace rvapp

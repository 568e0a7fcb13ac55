// Stand-ins for the profile operations save_settings calls: with no profiles there is no
// summary to refresh and no profile file to write.
#include "profiles.h"

namespace rvapp {

void note_current_profile() {}

void write_current_profile() {}

}  // namespace rvapp

// Natively there is no system media session: the reader stays empty.
#include "now_playing.h"

namespace rvapp {

std::unique_ptr<MediaSource> make_media_source() { return nullptr; }

}  // namespace rvapp

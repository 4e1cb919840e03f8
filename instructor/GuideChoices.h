// The two choices of the guide's last page: show the badge to friends, and
// follow the official microblog. The show choice goes to the data centre's
// privacy flag (entry 30), which keeps the inverse (hidden from friends); the
// follow choice goes nowhere else. Both are written to the debugger output.
#pragma once

namespace GuideChoices {

void Apply(bool show, bool follow);

}  // namespace GuideChoices

#pragma once
// The selection marks of member lists (samples, customers, customer samples).

namespace mx {

class Dataset;

// ToggleSelected: inverts the selection mark szbj of the list's current row and stamps sptime with
// the current date and time, whether the mark is set or cleared. Nothing on an empty list.
void toggleSelected(Dataset &list);

} // namespace mx

// Bulk rename in the editor (key W): the names of the selected entries, or
// of the current one, edited in a private temporary file, then renamed.
#pragma once

void bulk_rename();

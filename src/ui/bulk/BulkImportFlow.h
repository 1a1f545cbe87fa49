#pragma once

class MultiSmsList;
class QWidget;

// Import into the bulk list and export of it, as the bulk window's buttons run them: file
// dialog, reading, the column step for tables, the duplicate question, and the report. Every
// prompt goes through the prompt seam; bad input leaves the list as it was.
class BulkImportFlow {
public:
    // True when entries were added.
    static bool importInto(QWidget* parent, MultiSmsList& list);
    // True when a file was written.
    static bool exportList(QWidget* parent, const MultiSmsList& list);
};

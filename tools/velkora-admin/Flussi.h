#pragma once

class QTextStream;

namespace velkora::admin {

// The tool's standard output (results) and error output (messages), shared by its commands.
QTextStream& out();
QTextStream& err();

} // namespace velkora::admin

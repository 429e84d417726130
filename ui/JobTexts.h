#pragma once
// The job's texts in the language shown: the job's words through the
// catalogue under the context "TJobText", each part shown the same way and
// filled in, verbatim pieces as they are. Without a catalogue (the C
// locale, a language Vantrel has none for) the job's own words.

#include <QString>

#include "CopyJob.h"

QString ShownText(const TJobText& text);

// A text the job gave as a plain string (TCopyJob::LastError): its
// translation where it is the job's words entire, else as it is (an
// exception's message).
QString ShownJobString(const std::string& text);

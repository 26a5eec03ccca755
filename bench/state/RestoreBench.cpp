#include "bench/InterleavedRuns.h"
#include "bench/TemporaryHome.h"
#include "bench/state/BenchDocuments.h"
#include "processor/PluginProcessor.h"
#include "state/CRVDocumentReader.h"
#include "state/CRVPropManager.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

// What outside input of the size cap costs the system as a whole, against the framework's
// parseXML of a plain document of that size, both timed in every iteration. "ratio" is the
// system's work over parsing; the goal is at most 3 for each.
//
// Restores through setStateInformation of 1 MiB documents full of attributes: one name repeated,
// unique names in descending order (each a new entry at the front of the framework's string
// pool), the same spread over as many elements as allowed, and as many attributes as the checks
// let through, all naming a parameter (values padded with blanks, or with digits: the framework's
// number reading would go through every digit, so a value longer than any the system writes is
// not read as a number; one Tone attribute of 1 MiB of digits is measured for comparison).
// Reads of 1 MiB settings files, as a new instance reads them: XML, binary and compressed
// binary, each with as many keys as fit and with as many as allowed; and a compressed file of
// about 1 MiB itself.
//
// Shapes measured against parseXML of the same bytes (for the binary settings forms, of the XML
// settings file with the same keys and values), marked "same bytes": every key allowed sharing a
// start of about 4 KiB, in each settings form; a restore whose filedata name is 1 MiB, equal to
// the current one or sharing all but its end with it; and names of 1000 characters, of
// attributes and of elements. Names cost the framework's parser more than plain text of the same
// size (it pools each one), so for those shapes the plain document measures the parser, not what
// the system adds to it; their ratio against it is shown beside them as ratio_plain.
namespace
{
    constexpr double goal = 3.0;
    constexpr auto cap = CRVDocumentReader::maxDocumentBytes;

    // A plain document of the size cap: the measure every ratio is taken against.
    const juce::String& plainDocument()
    {
        static const auto text = []
        {
            const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <crv><metadata/><program TONE=\"0.25\"/><filedata name=\"";
            const std::string tail = "\" id=\"0\" hash=\"0\"/></crv>";
            auto body = repeatToFill ("lorem ipsum dolor sit amet ", cap - 9 - head.size() - tail.size());
            body.append (cap - 9 - head.size() - tail.size() - body.size(), 'n');
            return juce::String::fromUTF8 ((head + body + tail).data(), (int) (cap - 9));
        }();

        return text;
    }

    // Times work and the parse of the reference text (the plain document when none is given)
    // alternately, each result freed before the other is made, so that both find the allocator
    // alike. With a reference, the plain document is timed too, for ratio_plain.
    void runAgainstParse (benchmark::State& state, size_t inputBytes, const std::function<bool()>& work,
                          const juce::String* reference = nullptr)
    {
        const auto& plain = plainDocument();
        std::chrono::duration<double> working {}, parsing {}, parsingPlain {};
        bool accepted = false;

        const auto timeParse = [] (const juce::String& text, std::chrono::duration<double>& total)
        {
            const auto t0 = std::chrono::steady_clock::now();
            auto parsed = juce::parseXML (text);
            benchmark::DoNotOptimize (parsed.get());
            parsed.reset();
            total += std::chrono::steady_clock::now() - t0;
        };

        for (auto _ : state)
        {
            const auto t0 = std::chrono::steady_clock::now();
            accepted = work();
            working += std::chrono::steady_clock::now() - t0;

            timeParse (reference != nullptr ? *reference : plain, parsing);

            if (reference != nullptr)
                timeParse (plain, parsingPlain);
        }

        const auto n = (double) state.iterations();
        state.counters["bytes"] = (double) inputBytes;
        state.counters["accepted"] = accepted ? 1 : 0;
        state.counters["work_ms"] = 1000.0 * working.count() / n;
        state.counters["parse_ms"] = 1000.0 * parsing.count() / n;
        state.counters["ratio"] = working.count() / parsing.count();

        if (reference != nullptr)
        {
            state.counters["same_bytes"] = 1;
            state.counters["ratio_plain"] = working.count() / parsingPlain.count();
        }
    }

    //==============================================================================
    enum class Attributes { repeated, uniqueDescending, uniqueDescendingSpread, atLimitNamingParameters, atLimitLongNumbers, oneLongNumber };

    // A wrapped document of exactly the size cap whose bulk is attributes of the given kind.
    juce::MemoryBlock attributeDocument (Attributes kind)
    {
        const auto textBytes = cap - 9;
        const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <crv><metadata name=\"HissGarden\" version=\"1.0.0\" company=\"Corvane\"/>";
        const std::string tail = "<filedata name=\"Pads\" id=\"0\" hash=\"0\"/></crv>";
        const auto room = textBytes - head.size() - tail.size();
        std::string body;

        switch (kind)
        {
            case Attributes::repeated:
                body = "<program" + repeatToFill (" a=\"\"", room - 16) + "/>";
                break;

            case Attributes::uniqueDescending:
            {
                body = "<program";

                for (int i = 999999; body.size() + 16 < room; --i)
                    body += " z" + std::to_string (i) + "=\"\"";

                body += "/>";
                break;
            }

            case Attributes::uniqueDescendingSpread:
            {
                // The program element first, then as many elements as the checks allow.
                const int elements = CRVDocumentReader::maxDocumentElements - 4;
                const auto perElement = room / (size_t) elements;
                int i = 999999;

                for (int e = 0; e < elements; ++e)
                {
                    std::string element = e == 0 ? "<program" : "<e";

                    while (element.size() + 16 < perElement)
                        element += " z" + std::to_string (i--) + "=\"\"";

                    body += element + "/>";
                }

                break;
            }

            case Attributes::oneLongNumber:
                // For comparison: one Tone attribute whose number runs through the whole document.
                body = "<program TONE=\"0.25" + std::string (room - 32, '0') + "\"/>";
                break;

            case Attributes::atLimitNamingParameters:
            case Attributes::atLimitLongNumbers:
            {
                // Every attribute the checks allow (less the few of the head and tail), each
                // naming a parameter, with a value padded to fill the document: with blanks after
                // the number, or with digits, which the number reading goes through one by one
                // (as it would through one value of the same length).
                const int count = CRVDocumentReader::maxDocumentAttributes - 16;
                const char* ids[] = { "GATE", "GAIN", "ATTACK", "RELEASE", "TONE", "LOW_CUT_FREQ", "HIGH_CUT_FREQ", "LOW_CUT_ORDER", "HIGH_CUT_ORDER" };
                const auto perAttribute = (room - 16) / (size_t) count;

                body = "<program";

                for (int i = 0; i < count; ++i)
                {
                    std::string attribute = std::string (" ") + ids[i % 9] + "=\"0.25";
                    attribute.append (perAttribute - attribute.size() - 1, kind == Attributes::atLimitLongNumbers ? '0' : ' ');
                    body += attribute + "\"";
                }

                body += "/>";
                break;
            }
        }

        auto text = head + body + tail;
        text.insert (head.size() + body.size(), textBytes - text.size(), ' ');

        return wrapDocument (text);
    }

    void runRestore (benchmark::State& state, Attributes kind)
    {
        const auto blob = attributeDocument (kind);
        CRVHissGardenAudioProcessor processor;

        // Accepted means that the document was read: its filedata name became the preset's.
        runAgainstParse (state, blob.getSize(), [&]
        {
            processor.presetValueTree.setProperty ("Preset File Name", "none", nullptr);
            processor.setStateInformation (blob.getData(), (int) blob.getSize());
            return processor.presetValueTree.getProperty ("Preset File Name").toString() == "Pads";
        });
    }

    void BM_Restore_RepeatedAttributes (benchmark::State& state)           { runRestore (state, Attributes::repeated); }
    void BM_Restore_UniqueDescendingNames (benchmark::State& state)        { runRestore (state, Attributes::uniqueDescending); }
    void BM_Restore_UniqueDescendingNamesSpread (benchmark::State& state)  { runRestore (state, Attributes::uniqueDescendingSpread); }
    void BM_Restore_AttributesAtLimit (benchmark::State& state)            { runRestore (state, Attributes::atLimitNamingParameters); }
    void BM_Restore_AttributesAtLimitLongNumbers (benchmark::State& state) { runRestore (state, Attributes::atLimitLongNumbers); }
    void BM_Restore_OneLongNumber (benchmark::State& state)                { runRestore (state, Attributes::oneLongNumber); }

    //==============================================================================
    // Restores measured against parsing the same text.
    void runRestoreOfText (benchmark::State& state, const std::vector<std::string>& texts)
    {
        std::vector<juce::MemoryBlock> blobs;

        for (const auto& text : texts)
            blobs.push_back (wrapDocument (text));

        const auto reference = juce::String::fromUTF8 (texts[0].data(), (int) texts[0].size());
        CRVHissGardenAudioProcessor processor;
        size_t next = 0;

        // Accepted means that the document was read: its filedata name became the preset's.
        runAgainstParse (state, blobs[0].getSize(), [&]
        {
            processor.presetValueTree.setProperty ("Preset File ID", 7, nullptr);
            const auto& blob = blobs[next++ % blobs.size()];
            processor.setStateInformation (blob.getData(), (int) blob.getSize());
            return (int) processor.presetValueTree.getProperty ("Preset File ID") == 0;
        }, &reference);
    }

    const std::string documentHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <crv><metadata name=\"HissGarden\" version=\"1.0.0\" company=\"Corvane\"/>";

    // A document of the size cap whose filedata name fills it, ending in the letter given.
    std::string longNameDocument (char last)
    {
        const std::string head = documentHead + "<program TONE=\"0.25\"/><filedata name=\"";
        const std::string tail = "\" id=\"0\" hash=\"0\"/></crv>";
        auto name = std::string (cap - 9 - head.size() - tail.size() - 1, 'n') + last;
        return head + name + tail;
    }

    // Restored again and again: the name equals the current one from the second restore on.
    void BM_Restore_LongFiledataNameEqual (benchmark::State& state)
    {
        runRestoreOfText (state, { longNameDocument ('a') });
    }

    // Two names that differ only at their end, restored in turn.
    void BM_Restore_LongFiledataNamesSharingAStart (benchmark::State& state)
    {
        runRestoreOfText (state, { longNameDocument ('a'), longNameDocument ('b') });
    }

    // Names that differ only in their last characters, so that telling them apart takes
    // comparing them through.
    std::string longName (int i, size_t length)
    {
        const auto number = std::to_string (i);
        return std::string (length - number.size(), 'n') + number;
    }

    // As many attributes as fit, each with a name of 1000 characters, in the program element.
    void BM_Restore_LongAttributeNames (benchmark::State& state)
    {
        const std::string tail = "/><filedata name=\"Pads\" id=\"0\" hash=\"0\"/></crv>";
        auto text = documentHead + "<program TONE=\"0.25\"";

        for (int i = 0; i < CRVDocumentReader::maxDocumentAttributes - 16 && text.size() + 1010 + tail.size() < cap - 9; ++i)
            text += " " + longName (i, 1000) + "=\"1\"";

        runRestoreOfText (state, { text + tail });
    }

    // As many elements as allowed, each with a name of 1000 characters.
    void BM_Restore_LongElementNames (benchmark::State& state)
    {
        auto text = documentHead + "<program TONE=\"0.25\"/><filedata name=\"Pads\" id=\"0\" hash=\"0\"/>";

        for (int i = 0; i < CRVDocumentReader::maxDocumentElements - 4; ++i)
            text += "<" + longName (i, 1000) + "/>";

        runRestoreOfText (state, { text + "</crv>" });
    }

    //==============================================================================
    enum class Form { xml, binary, compressed };
    enum class Shape { manyKeys, keysAtLimit, wholeFile };

    // The binary properties form's body of about bodyBytes: the number of keys, then each key and
    // value as zero-terminated text. Values of random letters, which expanding takes one by one.
    juce::MemoryBlock binaryBody (int keys, size_t valueBytes, size_t bodyBytes)
    {
        juce::Random random (18);
        juce::MemoryOutputStream body;
        body.writeInt (keys);

        for (int i = 0; i < keys; ++i)
        {
            const auto key = i == 0 ? std::string ("SLIDER_STYLE") : "K" + std::to_string (i);
            body.write (key.data(), key.size());
            body.writeByte (0);
            body.writeByte ('1');

            for (size_t k = 2; k < valueBytes; ++k)
                body.writeByte ((char) ('a' + random.nextInt (26)));

            body.writeByte (0);
        }

        // Filler that no key takes, up to the size asked for.
        if (body.getDataSize() < bodyBytes)
            body.writeRepeatedByte (0, bodyBytes - body.getDataSize());

        return body.getMemoryBlock();
    }

    // A settings file of the given form: with manyKeys, as many keys as fit in the size cap;
    // otherwise as many as allowed, with values long enough to reach the cap. In the compressed
    // form the expanded body is what reaches the cap (far beyond what it may expand to) or, with
    // keysAtLimit, what it may expand to; with wholeFile, the compressed file itself is about
    // the size of the cap.
    juce::MemoryBlock settingsFile (Form form, Shape shape)
    {
        const int keys = CRVPropManager::maxKeys;

        if (form == Form::xml)
        {
            const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n";
            const std::string tail = "</PROPERTIES>\n";
            const auto room = cap - head.size() - tail.size();
            std::string body;

            if (shape == Shape::manyKeys)
            {
                for (int i = 0; body.size() + 40 < room; ++i)
                    body += "<VALUE name=\"" + (i == 0 ? std::string ("SLIDER_STYLE") : "K" + std::to_string (i)) + "\" val=\"1\"/>";
            }
            else
            {
                const auto perKey = room / (size_t) keys;

                for (int i = 0; i < keys; ++i)
                {
                    auto element = "<VALUE name=\"" + (i == 0 ? std::string ("SLIDER_STYLE") : "K" + std::to_string (i)) + "\" val=\"1";
                    element.append (perKey - element.size() - 3, '0');
                    body += element + "\"/>";
                }
            }

            auto text = head + body;
            text.append (cap - text.size() - tail.size(), ' ');
            text += tail;
            return { text.data(), text.size() };
        }

        const auto bodyBytes = form == Form::binary ? cap - 4
                             : shape == Shape::keysAtLimit ? CRVPropManager::maxExpandedBytes
                             : shape == Shape::wholeFile ? cap * 3 / 2
                             : cap;
        const auto body = shape == Shape::manyKeys ? binaryBody ((int) (bodyBytes / 10), 2, bodyBytes)
                                                   : binaryBody (keys, (bodyBytes - 4) / (size_t) keys - 8, bodyBytes);

        juce::MemoryOutputStream file;

        if (form == Form::binary)
        {
            file.write ("PROP", 4);
            file << body;
        }
        else
        {
            file.write ("CPRP", 4);
            juce::GZIPCompressorOutputStream gzip (file, 9);
            gzip.write (body.getData(), body.getSize());
        }

        return file.getMemoryBlock();
    }

    void runSettings (benchmark::State& state, Form form, Shape shape)
    {
        const auto bytes = settingsFile (form, shape);
        const auto file = CRVPropManager::getSettingsFile();
        file.getParentDirectory().createDirectory();
        file.replaceWithData (bytes.getData(), bytes.getSize());

        runAgainstParse (state, bytes.getSize(), []
        {
            const CRVPropManager settings (nullptr);
            return settings.sliderStyle != 3;
        });

        file.deleteFile();
    }

    // Every key allowed, SLIDER_STYLE first and the others sharing a start of about startBytes,
    // as the XML settings file and as the body of the binary forms.
    std::vector<std::pair<std::string, std::string>> sharedStartKeys (size_t startBytes)
    {
        std::vector<std::pair<std::string, std::string>> values { { "SLIDER_STYLE", "1" } };

        for (int i = 1; i < CRVPropManager::maxKeys; ++i)
            values.emplace_back (std::string (startBytes, 'P') + std::to_string (i), "1");

        return values;
    }

    std::string xmlSettings (const std::vector<std::pair<std::string, std::string>>& values)
    {
        std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n";

        for (const auto& [key, value] : values)
            text += "<VALUE name=\"" + key + "\" val=\"" + value + "\"/>";

        return text + "</PROPERTIES>\n";
    }

    void runSharedStartKeys (benchmark::State& state, Form form)
    {
        // About 4 KiB each, as large as the cap (or, compressed, the expanded limit) lets them be.
        const auto limit = form == Form::compressed ? CRVPropManager::maxExpandedBytes : cap;
        const auto startBytes = juce::jmin ((size_t) 4096, (limit - 200) / (size_t) CRVPropManager::maxKeys - 40);
        const auto values = sharedStartKeys (startBytes);
        const auto xml = xmlSettings (values);
        juce::MemoryBlock bytes;

        if (form == Form::xml)
        {
            bytes = juce::MemoryBlock (xml.data(), xml.size());
        }
        else
        {
            juce::MemoryOutputStream body;
            body.writeInt ((int) values.size());

            for (const auto& [key, value] : values)
            {
                body.write (key.data(), key.size() + 1);
                body.write (value.data(), value.size() + 1);
            }

            juce::MemoryOutputStream file;
            file.write (form == Form::binary ? "PROP" : "CPRP", 4);

            if (form == Form::binary)
            {
                file << body.getMemoryBlock();
            }
            else
            {
                juce::GZIPCompressorOutputStream gzip (file, 9);
                gzip.write (body.getData(), body.getDataSize());
            }

            bytes = file.getMemoryBlock();
        }

        const auto file = CRVPropManager::getSettingsFile();
        file.getParentDirectory().createDirectory();
        file.replaceWithData (bytes.getData(), bytes.getSize());
        const auto reference = juce::String::fromUTF8 (xml.data(), (int) xml.size());

        runAgainstParse (state, bytes.getSize(), []
        {
            const CRVPropManager settings (nullptr);
            return settings.sliderStyle == 1;
        }, &reference);

        file.deleteFile();
    }

    void BM_Settings_Xml_SharedStartKeys (benchmark::State& state)        { runSharedStartKeys (state, Form::xml); }
    void BM_Settings_Binary_SharedStartKeys (benchmark::State& state)     { runSharedStartKeys (state, Form::binary); }
    void BM_Settings_Compressed_SharedStartKeys (benchmark::State& state) { runSharedStartKeys (state, Form::compressed); }

    void BM_Settings_Xml_ManyKeys (benchmark::State& state)               { runSettings (state, Form::xml, Shape::manyKeys); }
    void BM_Settings_Xml_KeysAtLimit (benchmark::State& state)            { runSettings (state, Form::xml, Shape::keysAtLimit); }
    void BM_Settings_Binary_ManyKeys (benchmark::State& state)            { runSettings (state, Form::binary, Shape::manyKeys); }
    void BM_Settings_Binary_KeysAtLimit (benchmark::State& state)         { runSettings (state, Form::binary, Shape::keysAtLimit); }
    void BM_Settings_Compressed_ManyKeys (benchmark::State& state)        { runSettings (state, Form::compressed, Shape::manyKeys); }
    void BM_Settings_Compressed_KeysAtLimit (benchmark::State& state)     { runSettings (state, Form::compressed, Shape::keysAtLimit); }
    void BM_Settings_Compressed_WholeFile (benchmark::State& state)       { runSettings (state, Form::compressed, Shape::wholeFile); }

    //==============================================================================
    class RatioReporter : public benchmark::ConsoleReporter
    {
    public:
        void ReportRuns (const std::vector<Run>& runs) override
        {
            ConsoleReporter::ReportRuns (runs);

            for (const auto& run : runs)
            {
                const auto ratio = run.counters.find ("ratio");

                if (run.run_type == Run::RT_Iteration && ratio != run.counters.end()
                    && run.run_name.function_name.rfind ("BM_ReadDocument_", 0) != 0)
                {
                    ratios[run.run_name.function_name] = ratio->second.value;

                    if (run.counters.find ("same_bytes") != run.counters.end())
                        sameBytes[run.run_name.function_name] = run.counters.at ("ratio_plain").value;
                }
            }
        }

        std::map<std::string, double> ratios;
        std::map<std::string, double> sameBytes;   // their ratio against the plain document
    };
}

BENCHMARK (BM_Restore_RepeatedAttributes)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_Restore_UniqueDescendingNames)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_Restore_UniqueDescendingNamesSpread)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_Restore_AttributesAtLimit)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_Restore_AttributesAtLimitLongNumbers)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_Restore_OneLongNumber)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_Restore_LongFiledataNameEqual)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_Restore_LongFiledataNamesSharingAStart)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_Restore_LongAttributeNames)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_Restore_LongElementNames)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_Settings_Xml_SharedStartKeys)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_Settings_Binary_SharedStartKeys)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_Settings_Compressed_SharedStartKeys)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_Settings_Xml_ManyKeys)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_Settings_Xml_KeysAtLimit)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_Settings_Binary_ManyKeys)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_Settings_Binary_KeysAtLimit)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_Settings_Compressed_ManyKeys)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_Settings_Compressed_KeysAtLimit)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_Settings_Compressed_WholeFile)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    if (! initialiseInterleaved (argc, argv))
        return 1;

    const TemporaryHome home;

    if (! home.isValid())
        return 2;

    {
        juce::ScopedJuceInitialiser_GUI juce;

        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks (&reporter);
        benchmark::Shutdown();

        if (! reporter.ratios.empty())
            std::printf ("\nagainst parseXML of a plain 1 MiB document, or of the same bytes where marked (goal <= %.1f):\n", goal);

        for (const auto& [name, ratio] : reporter.ratios)
        {
            const auto same = reporter.sameBytes.find (name);

            if (same != reporter.sameBytes.end())
                std::printf ("  %-45s ratio %6.2f%s  (same bytes; %.2f against the plain document)\n", name.c_str(), ratio,
                             ratio <= goal ? "" : "  over the goal", same->second);
            else
                std::printf ("  %-45s ratio %6.2f%s\n", name.c_str(), ratio, ratio <= goal ? "" : "  over the goal");
        }
    }

    return 0;
}

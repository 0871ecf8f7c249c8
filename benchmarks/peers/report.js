// Prints what benchmarks/peers.sh measured: the tool's "Overall" seconds per attempt,
// the peers' query and whole-process seconds, the ratio of each peer to each
// attempt, how much faster than each peer the attempts on every processor are,
// and whether the peers (and the later attempts) agree with run 0's result line.
// Every ratio sets figures of one run against each other and is the median of
// the runs' ratios. It prints figures and decides nothing.
//
//   node report.js WORK_FOLDER ATTEMPTS_TSV RUNS
//
// ATTEMPTS_TSV has a line per attempt, in index order: index, label, the index
// of the attempt before it on its design line or "-", and "every" or "one" for
// the processors it runs on. WORK_FOLDER holds, for run r (1..RUNS): run_N_r.txt
// (the output of `run N`), duckdb_r.json and polars_r.json (written by the peer
// programs), and beside each a .ns file with the whole process's wall time in
// nanoseconds.
'use strict';
const fs = require('fs');
const path = require('path');

// A peer's mean is a double; ours is printed to tenths. A later attempt's printed
// mean may be one tenth off Attempt 01's where their sums round differently.
const PEER_MEAN_TOLERANCE = 0.05 + 1e-9;
const ATTEMPT_MEAN_TOLERANCE = 0.1 + 1e-9;
const DIFFERENCES_SHOWN = 20;
const PEERS = [
    { key: 'duckdb', title: 'DuckDB' },
    { key: 'polars', title: 'Polars' },
];

function read_if_there(file) {
    try {
        return fs.readFileSync(file, 'utf8');
    } catch (error) {
        return null;
    }
}

function process_seconds(work, stem) {
    const text = read_if_there(path.join(work, stem + '.ns'));
    return text === null ? null : Number(text.trim()) / 1e9;
}

// "-12.3" -> -123: the tool prints every number with exactly one decimal.
function tenths_from_text(text) {
    const negative = text[0] === '-';
    const [whole, fraction] = (negative ? text.slice(1) : text).split('.');
    const magnitude = Number(whole) * 10 + Number(fraction);
    return negative ? -magnitude : magnitude;
}

// Round half away from zero, to tenths.
function tenths_from_double(value) {
    return Math.sign(value) * Math.round(Math.abs(value) * 10);
}

function text_from_tenths(tenths) {
    const sign = tenths < 0 ? '-' : '';
    const magnitude = Math.abs(tenths);
    return sign + Math.floor(magnitude / 10) + '.' + (magnitude % 10);
}

// Names may hold ", " (for example "Washington, D.C."), so an entry is whatever
// comes before "=min/mean/max" and is followed by ", " or the closing brace;
// every entry must start where the previous one ended.
function result_line_parse(line) {
    if (!line.startsWith('{') || !line.endsWith('}')) return { error: 'not a {...} result line' };
    const body = line.slice(1, -1);
    const entry = /(.+?)=(-?\d+\.\d)\/(-?\d+\.\d)\/(-?\d+\.\d)(, |$)/y;
    const stations = new Map();
    while (entry.lastIndex < body.length) {
        const at = entry.lastIndex;
        const match = entry.exec(body);
        if (!match) return { error: 'cannot read an entry at character ' + (at + 1) };
        stations.set(match[1], {
            min: tenths_from_text(match[2]),
            mean_text: match[3],
            mean: tenths_from_text(match[3]) / 10,
            max: tenths_from_text(match[4]),
        });
    }
    return { stations };
}

function tool_run_parse(text) {
    const lines = text.split('\n');
    const overall = lines.map((l) => /^Overall - .* ticks - ([0-9.]+)s - /.exec(l)).find(Boolean);
    return {
        result_line: lines.find((l) => l.startsWith('{')) || null,
        overall_seconds: overall ? Number(overall[1]) : null,
    };
}

// Returns the list of differences of `other` (Map name -> {min, max: tenths;
// mean: number}) from the tool's stations; min and max must be equal in tenths.
function differences_from(ours, other, mean_tolerance) {
    const differences = [];
    for (const [name, our] of ours) {
        const their = other.get(name);
        if (!their) {
            differences.push(name + ': missing');
            continue;
        }
        const wrong = [];
        if (their.min !== our.min) wrong.push('min ' + text_from_tenths(their.min) + ' (run 0: ' + text_from_tenths(our.min) + ')');
        if (Math.abs(their.mean - our.mean) > mean_tolerance) wrong.push('mean ' + their.mean + ' (run 0: ' + our.mean_text + ')');
        if (their.max !== our.max) wrong.push('max ' + text_from_tenths(their.max) + ' (run 0: ' + text_from_tenths(our.max) + ')');
        if (wrong.length) differences.push(name + ': ' + wrong.join(', '));
    }
    for (const name of other.keys()) {
        if (!ours.has(name)) differences.push(name + ': not in run 0\'s result');
    }
    return differences;
}

function peer_stations(rows) {
    const stations = new Map();
    for (const [name, min, mean, max] of rows) {
        stations.set(name, { min: tenths_from_double(min), mean, max: tenths_from_double(max) });
    }
    return stations;
}

function agreement_text(differences, count) {
    if (differences.length === 0) return 'agree (' + count + ' stations)';
    const shown = differences.slice(0, DIFFERENCES_SHOWN).map((d) => '\n    ' + d).join('');
    const more = differences.length > DIFFERENCES_SHOWN ? '\n    ... and ' + (differences.length - DIFFERENCES_SHOWN) + ' more' : '';
    return differences.length + ' stations differ:' + shown + more;
}

function best(values) {
    const known = values.filter((v) => v !== null && Number.isFinite(v));
    return known.length ? Math.min(...known) : null;
}

function seconds_text(seconds) {
    return seconds === null ? 'n/a' : seconds.toFixed(3) + ' s';
}

function median(values) {
    const known = values.filter((v) => v !== null && Number.isFinite(v)).sort((a, b) => a - b);
    if (!known.length) return null;
    const middle = known.length >> 1;
    return known.length % 2 ? known[middle] : (known[middle - 1] + known[middle]) / 2;
}

// Each run's ratio of over to under (figures of the same run), or null where
// either is missing.
function run_ratios(over, under) {
    return over.map((o, i) => (o === null || under[i] === null || under[i] === 0) ? null : o / under[i]);
}

function ratio_text(ratio) {
    return ratio === null ? 'n/a' : ratio.toFixed(2) + 'x';
}

function attempts_read(file) {
    return fs.readFileSync(file, 'utf8').split('\n').filter(Boolean).map((line) => {
        const [index, label, prior, threads] = line.split('\t');
        return { index: Number(index), label, prior: prior === '-' ? null : Number(prior), every: threads === 'every' };
    });
}

function main() {
    const [work, attempts_file, runs_text] = process.argv.slice(2);
    const runs = Number(runs_text);
    const run_numbers = Array.from({ length: runs }, (_, i) => i + 1);

    const attempts = attempts_read(attempts_file).map((described) => {
        const n = described.index;
        const outputs = run_numbers.map((r) => {
            const stem = 'run_' + n + '_' + r;
            const text = read_if_there(path.join(work, stem + '.txt'));
            return { ...tool_run_parse(text || ''), process: process_seconds(work, stem) };
        });
        return {
            ...described,
            name: described.label + ' (`run ' + n + '`)',
            overalls: outputs.map((o) => o.overall_seconds),
            outputs,
            overall: best(outputs.map((o) => o.overall_seconds)),
            process: best(outputs.map((o) => o.process)),
        };
    });
    const peers = PEERS.map((peer) => {
        const results = run_numbers.map((r) => {
            const stem = peer.key + '_' + r;
            const text = read_if_there(path.join(work, stem + '.json'));
            return text === null ? null : { ...JSON.parse(text), process: process_seconds(work, stem) };
        });
        const first = results.find(Boolean) || null;
        return {
            ...peer,
            results,
            first,
            queries: results.map((r) => (r ? r.query_seconds : null)),
            query: best(results.map((r) => r && r.query_seconds)),
            process: best(results.map((r) => r && r.process)),
            max_rss_kib: Math.max(0, ...results.map((r) => (r ? r.max_rss_kib : 0))),
        };
    });

    const of_runs = runs === 1 ? '' : ', best of ' + runs + ' runs';
    const name_width = Math.max(8, ...attempts.map((a) => a.name.length)) + 1;
    console.log('our tool ("Overall" of `stationbench run N`; whole process in brackets' + of_runs + '):');
    for (const attempt of attempts) {
        console.log('  ' + attempt.name.padEnd(name_width) + seconds_text(attempt.overall).padStart(11) +
                    '  (process ' + seconds_text(attempt.process) + ')');
    }
    console.log('peers (wall time of the query; whole process in brackets' + of_runs + '):');
    for (const peer of peers) {
        if (!peer.first) {
            console.log('  ' + peer.title.padEnd(8) + '     failed (see its messages above)');
            continue;
        }
        const threads = peer.first.threads ? peer.first.threads + ' threads' : 'its default threads (one per processor)';
        const engine = peer.key === 'polars' ? ', streaming engine' : '';
        console.log('  ' + peer.title.padEnd(name_width) + seconds_text(peer.query).padStart(11) +
                    '  (process ' + seconds_text(peer.process) + ', peak RSS ' +
                    Math.round(peer.max_rss_kib / 1024) + ' MiB)  ' +
                    peer.first.version + engine + ', ' + threads);
    }
    if (runs > 1) {
        console.log('every run, in seconds (attempts: "Overall"; peers: query):');
        for (const attempt of attempts) {
            console.log('  ' + attempt.name.padEnd(name_width) + attempt.overalls.map(seconds_text).join('  '));
        }
        for (const peer of peers) {
            console.log('  ' + peer.title.padEnd(name_width) + peer.queries.map(seconds_text).join('  '));
        }
    }

    const of_ratios = runs === 1 ? '' : '; the median of the ' + runs + ' runs\' ratios';
    console.log('peer / attempt (query seconds over "Overall" seconds of the same run' + of_ratios +
                '; above 1: the attempt is faster):');
    console.log('  ' + ''.padEnd(8) + attempts.map((a) => a.label.padStart(12)).join(''));
    for (const peer of peers) {
        const ratios = attempts.map((a) => ratio_text(median(run_ratios(peer.queries, a.overalls))));
        console.log('  ' + peer.title.padEnd(8) + ratios.map((r) => r.padStart(12)).join(''));
    }

    const every = attempts.filter((a) => a.every);
    if (every.length) {
        console.log('the attempts on every processor against the peers (peer query seconds over the attempt\'s ' +
                    '"Overall" seconds, of the same run' + of_ratios + '):');
        for (const attempt of every) {
            const against = peers.map((peer) => {
                const ratios = run_ratios(peer.queries, attempt.overalls);
                const each = runs === 1 ? '' : ' (runs: ' + ratios.map(ratio_text).join(' ') + ')';
                return peer.title + ' by ' + ratio_text(median(ratios)) + each;
            });
            console.log('  ' + attempt.label + ' is faster than ' + against.join(', than '));
        }
        for (const attempt of every) {
            const prior = attempts.find((a) => a.index === attempt.prior);
            if (!prior) continue;
            const ratios = run_ratios(prior.overalls, attempt.overalls);
            const each = runs === 1 ? '' : ' (runs: ' + ratios.map(ratio_text).join(' ') + ')';
            console.log('  ' + attempt.label + ' over ' + prior.label + ' (' + prior.label + '\'s "Overall" seconds ' +
                        'over its own): ' + ratio_text(median(ratios)) + each);
        }
    }

    console.log('agreement with run 0\'s result line (stations, min and max exact; mean within ' +
                '0.05 of the printed mean for a peer, within 0.1 for a later attempt):');
    const reference_line = attempts.length ? attempts[0].outputs[0].result_line : null;
    const reference = reference_line === null ? { error: 'run 0 printed no result line' } : result_line_parse(reference_line);
    if (reference.error) {
        console.log('  cannot compare: ' + reference.error);
        return;
    }
    for (const peer of peers) {
        peer.results.forEach((result, i) => {
            const label = peer.title + (runs === 1 ? '' : ' (run ' + (i + 1) + ' of ' + runs + ')');
            if (!result) {
                console.log('  ' + label + ': no result');
                return;
            }
            const differences = differences_from(reference.stations, peer_stations(result.rows), PEER_MEAN_TOLERANCE);
            console.log('  ' + label + ': ' + agreement_text(differences, reference.stations.size));
        });
    }
    for (const attempt of attempts.slice(1)) {
        attempt.outputs.forEach((output, i) => {
            const label = attempt.label + (runs === 1 ? '' : ' (run ' + (i + 1) + ' of ' + runs + ')');
            if (output.result_line === reference_line) {
                console.log('  ' + label + ': result line identical to run 0\'s');
                return;
            }
            const parsed = output.result_line === null ? { error: 'no result line' } : result_line_parse(output.result_line);
            if (parsed.error) {
                console.log('  ' + label + ': ' + parsed.error);
                return;
            }
            console.log('  ' + label + ': result line differs from run 0\'s; ' +
                        agreement_text(differences_from(reference.stations, parsed.stations, ATTEMPT_MEAN_TOLERANCE), reference.stations.size));
        });
    }
}

main();

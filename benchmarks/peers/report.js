// Prints whether the peers of benchmarks/peers.sh agree with Attempt 01's result
// line (stations, min and max exact; mean within 0.05 of the printed mean), and
// whether every later attempt does, as `stationbench verify` found. The timings
// are bench_report.py's, from the tool's export. It decides nothing.
//
//   node report.js WORK_FOLDER RUNS
//
// WORK_FOLDER holds reference.txt (the output of `stationbench run 0`),
// verify.txt (that of `stationbench verify`) and, for run r (1..RUNS),
// duckdb_r.json and polars_r.json (written by the peer programs).
'use strict';
const fs = require('fs');
const path = require('path');

// A peer's mean is a double; ours is printed to tenths. A later attempt prints
// Attempt 01's line byte for byte, so its means are compared as text.
const PEER_MEAN_TOLERANCE = 0.05 + 1e-9;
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

// Returns the list of differences of a peer's `other` (Map name -> {min, max:
// tenths; mean: number}) from the tool's stations; min and max must be equal
// in tenths, the means within the tolerance.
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

function main() {
    const [work, runs_text] = process.argv.slice(2);
    const runs = Number(runs_text);
    const run_numbers = Array.from({ length: runs }, (_, i) => i + 1);
    const peers = PEERS.map((peer) => ({
        ...peer,
        results: run_numbers.map((r) => {
            const text = read_if_there(path.join(work, peer.key + '_' + r + '.json'));
            return text === null ? null : JSON.parse(text);
        }),
    }));

    console.log('agreement with Attempt 01\'s result line (stations, min and max exact; mean within ' +
                '0.05 of the printed mean for a peer; the same line for a later attempt, as `stationbench verify` ' +
                'found):');
    const reference_line = (read_if_there(path.join(work, 'reference.txt')) || '').split('\n')
        .find((l) => l.startsWith('{')) || null;
    const reference = reference_line === null ? { error: 'run 0 printed no result line' } : result_line_parse(reference_line);
    if (reference.error) {
        console.log('  cannot compare: ' + reference.error);
    } else {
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
    }
    for (const line of (read_if_there(path.join(work, 'verify.txt')) || '').split('\n').filter(Boolean)) {
        console.log('  ' + line);
    }
}

main();

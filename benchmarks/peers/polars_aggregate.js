// min, mean and max per station of measurements.txt in Polars, on its streaming
// engine so that the full file need not fit in memory, on all the threads Polars
// chooses by default. Station names hold apostrophes, commas and braces that must
// stay part of the name, and this binding cannot switch quoting off, so the quote
// character is a control byte that no line of the file holds.
'use strict';
const { peer_arguments, peer_installed_version, peer_seconds_since, peer_write_result } = require('./peer_common');

function main() {
    const { peer_require, measurements_file, result_file } = peer_arguments();
    const pl = peer_require('nodejs-polars');

    const start = process.hrtime.bigint();
    const frame = pl.scanCSV(measurements_file, {
        sep: ';',
        hasHeader: false,
        quoteChar: '\x01',
        glob: false,
        cache: false,
        schema: { station: pl.Utf8, t: pl.Float64 },
    }).groupBy('station').agg(
        pl.col('t').min().alias('min'),
        pl.col('t').mean().alias('mean'),
        pl.col('t').max().alias('max'),
    ).collectSync({ engine: 'streaming' });
    const query_seconds = peer_seconds_since(start);

    peer_write_result(result_file, {
        peer: 'Polars',
        version: peer_installed_version(peer_require, 'nodejs-polars'),
        threads: Number(process.env.POLARS_MAX_THREADS) || null,
        query_seconds,
        rows: frame.rows(),
    });
}

main();
